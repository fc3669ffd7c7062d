#pragma once
// The state of the two help pages: the code samples of the tutorial page, and the manual
// configuration page's editor (the whole proxy list as JSON, saved in one request) and its
// control API reference.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "model/json_fields.h"
#include "model/proxy_model.h"
#include "utils/code_samples.h"
#include "view_model/api_guide.h"
#include "view_model/param_guide_list_model.h"

namespace qor::app {

class HomePageController;

class TutorialViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // The language tabs' labels, in tab order.
  Q_PROPERTY(QStringList codeTypes READ codeTypes CONSTANT)
  Q_PROPERTY(int codeTypeIndex READ codeTypeIndex NOTIFY codeTypeIndexChanged)
  Q_PROPERTY(QString codeText READ codeText NOTIFY codeTypeIndexChanged)
  // 0 "Edit config", 1 "API".
  Q_PROPERTY(int manualTypeIndex READ manualTypeIndex WRITE setManualTypeIndex NOTIFY
                 manualTypeIndexChanged)
  // The editor's whole text.
  Q_PROPERTY(QString configText READ configText WRITE setConfigText NOTIFY configTextChanged)
  Q_PROPERTY(int apiTypeIndex READ apiTypeIndex NOTIFY apiTypeIndexChanged)
  Q_PROPERTY(QString apiUrl READ apiUrl NOTIFY apiTypeIndexChanged)
  // The URL field: the selected API's URL until the user edits it.
  Q_PROPERTY(QString apiUrlController READ apiUrlController WRITE setApiUrlController NOTIFY
                 apiUrlControllerChanged)
  Q_PROPERTY(qor::app::ParamGuideListModel* paramGuideModels READ paramGuideModels CONSTANT)

 public:
  explicit TutorialViewModel(QObject* parent = nullptr);

  static QStringList codeTypes();
  int codeTypeIndex() const { return _codeTypeIndex; }
  const QString& codeText() const { return _codeText; }
  int manualTypeIndex() const { return _manualTypeIndex; }
  void setManualTypeIndex(int index);
  const QString& configText() const { return _configText; }
  void setConfigText(const QString& text);
  int apiTypeIndex() const { return _apiTypeIndex; }
  const QString& apiUrl() const { return _apiUrl; }
  const QString& apiUrlController() const { return _apiUrlController; }
  void setApiUrlController(const QString& text);
  ParamGuideListModel* paramGuideModels() { return &_paramGuideModels; }
  const Json& loadedProxyConfig() const { return _loadedProxyConfig; }
  const std::vector<ProxyModel>& proxyModels() const { return _proxyModels; }

  // Builds the API reference on `baseUrl` ("http://host:port") and selects its first tab. Once,
  // at start, when the API's address is known.
  void initParamGuideModels(const QString& baseUrl);
  // The samples and the API examples follow the user's proxies: with one, the samples use the
  // first proxy's first port and the examples act on it (new proxies on `upstream`, the
  // account's); with none they are the generic texts. The API tab shown keeps its place.
  void followProxies(const std::vector<ProxyModel>& proxies, const QString& upstream);
  // The same for the controller's proxy list and the signed-in account.
  Q_INVOKABLE void followProxiesOf(HomePageController* controller);
  int samplePort() const { return _samplePort; }
  Q_INVOKABLE void selectCodeType(int index);
  Q_INVOKABLE void selectApiType(int index);

  // Loads the core's proxy list into the editor; a failure leaves the text as it was.
  Q_INVOKABLE void tutorialGetProxyList();
  // Sends the edited list to the core. A text that cannot be sent is explained in a toast and
  // nothing is sent; after a save the page closes and the proxy table refreshes.
  Q_INVOKABLE void manualChange(HomePageController* controller);

 signals:
  void codeTypeIndexChanged();
  void manualTypeIndexChanged();
  void configTextChanged();
  void apiTypeIndexChanged();
  void apiUrlControllerChanged();

 private:
  void onConfigLoaded(const Json& payload);
  static QString accountUpstream();

  int _codeTypeIndex = 0;
  QString _codeText;
  int _samplePort = kCodeSamplePort;
  int _manualTypeIndex = 0;
  Json _loadedProxyConfig = Json::object();
  std::vector<ProxyModel> _proxyModels;
  QString _configText;
  ApiGuide _apiGuide;
  QString _apiBaseUrl;
  std::optional<ApiExampleTarget> _apiExampleTarget;
  int _apiTypeIndex = 0;
  QString _apiUrl;
  QString _apiUrlController;
  ParamGuideListModel _paramGuideModels;
};

}  // namespace qor::app
