#pragma once
// The UI's only way to the network: one operation per request of the App, to the account
// service, the web API and the proxy core's control API.

#include <QList>
#include <optional>

#include "http/api_endpoints.h"
#include "http/request.h"
#include "model/login_model.h"
#include "model/update_model.h"

namespace qor::app {

class LocalStorage;

// The optional arguments of RequestRepository::loadAreaRequest.
struct LoadAreaOptions {
  std::optional<QString> cacheKey;  // a country's name for its states; none for the countries
  bool isLoading = false;
  SuccessCallback success;
  FailCallback fail;
};

class RequestRepository {
 public:
  using LoginSuccess = std::function<void(const LoginModel& login)>;
  // Nothing when there is no update.
  using UpdateSuccess = std::function<void(const std::optional<UpdateModel>& update)>;

  RequestRepository(HttpRequest& http, Feedback& feedback, LocalStorage& storage,
                    QString webBaseUrl = webApiBaseUrl());

  // The control API's base URL: empty until initConfig.
  const QString& localBaseUrl() const { return _localBaseUrl; }
  // "http://" + the machine's local IPv4 address + ":" + the control API port; every control
  // request and every API link the App shows carries `apiSecret`.
  void initConfig(const QString& localIP, int apiPort, const QString& apiSecret);
  const QString& apiSecret() const { return _apiSecret; }
  // The extract link of proxy `index`, with the secret, for the browser or the user's scripts.
  QString extractLink(int index) const;

  // Account service.
  void loginRequest(const QString& username, const QString& password, FailCallback fail,
                    LoginSuccess success);
  void logoutRequest();
  void checkUpdateRequest(FailCallback fail, UpdateSuccess success, const QString& version);

  // Web API. A country list is stored as the "AreaList" before `success` runs.
  void loadAreaRequest(LoadAreaOptions options = {});

  // Control API of the proxy core.
  void getProxyDetailListRequest(FailCallback fail, bool isLoading, SuccessCallback success);
  void changeSessionRequest(FailCallback fail, int index, SuccessCallback success);
  // Live status: every proxy's traffic (failures stay quiet), and a check of one proxy's exit IP.
  void getProxyStatsRequest(FailCallback fail, SuccessCallback success);
  void checkProxyRequest(FailCallback fail, int index, SuccessCallback success);
  void deleteProxyRequest(FailCallback fail, const QList<int>& indexes, SuccessCallback success);
  void addProxyRequest(FailCallback fail, bool isLoading, const Json& config,
                       SuccessCallback success);
  void changeProxyRequest(FailCallback fail, const Json& config, SuccessCallback success);
  void manualChangeRequest(FailCallback fail, const QString& text, SuccessCallback success);
  // The request log of proxy `index`: the newest entries, or (after > 0) those changed since the
  // change number `after`. Switching recording on or off applies to every proxy.
  void getRequestLogRequest(FailCallback fail, int index, qint64 after, SuccessCallback success);
  void setRequestLogRequest(FailCallback fail, bool enabled, SuccessCallback success);
  // "Allow devices on my network": the payload is {"enabled": bool}.
  void getLanAccessRequest(FailCallback fail, SuccessCallback success);
  void setLanAccessRequest(FailCallback fail, bool enabled, SuccessCallback success);

 private:
  using QueryItems = QList<QPair<QString, QString>>;
  void controlGet(const QString& path, const QueryItems& query, FailCallback fail, bool isLoading,
                  SuccessCallback success);
  // path + "?" + the query (when given) and the secret, each value percent-encoded.
  QString controlTarget(const QString& path, const QueryItems& query) const;

  Request _request;
  Feedback& _feedback;
  LocalStorage& _storage;
  QString _webApiBaseUrl;
  QString _localBaseUrl;
  QString _apiSecret;
};

}  // namespace qor::app
