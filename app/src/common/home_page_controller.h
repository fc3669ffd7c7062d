#pragma once
// The one controller of the UI: owns every view model for the life of the process and runs the
// start sequence (automatic sign-in, local address, control API base URL, core start).

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "common/base_get_controller.h"
#include "common/window_util.h"
#include "model/json_fields.h"
#include "view_model/autostart_view_model.h"
#include "view_model/change_proxy_view_model.h"
#include "view_model/create_proxy_view_model.h"
#include "view_model/general_settings_view_model.h"
#include "view_model/hover_manager.h"
#include "view_model/lan_access_view_model.h"
#include "view_model/login_view_model.h"
#include "view_model/pop_menu_view_model.h"
#include "view_model/proxy_list_view_model.h"
#include "view_model/search_view_model.h"
#include "view_model/system_proxy_view_model.h"
#include "view_model/tutorial_view_model.h"
#include "view_model/update_view_model.h"

class QQmlEngine;
class QJSEngine;

namespace qor::app {

class HomePageController : public BaseGetController {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool showTutorialPage READ showTutorialPage WRITE setShowTutorialPage NOTIFY
                 showTutorialPageChanged)
  Q_PROPERTY(bool showConfigSetting READ showConfigSetting WRITE setShowConfigSetting NOTIFY
                 showConfigSettingChanged)
  Q_PROPERTY(QString deviceIP READ deviceIP NOTIFY deviceIPChanged)
  // The view models' types in full: qmllint matches a property's type by its qualified name.
  Q_PROPERTY(qor::app::HoverManager* hoverManager READ hoverManager CONSTANT)
  Q_PROPERTY(qor::app::WindowUtil* windowUtil READ windowUtil CONSTANT)
  Q_PROPERTY(qor::app::ProxyListViewModel* proxyListViewModel READ proxyListViewModel CONSTANT)
  Q_PROPERTY(
      qor::app::CreateProxyViewModel* createProxyViewModel READ createProxyViewModel CONSTANT)
  Q_PROPERTY(
      qor::app::ChangeProxyViewModel* changeProxyViewModel READ changeProxyViewModel CONSTANT)
  Q_PROPERTY(qor::app::GeneralSettingsViewModel* generalSettingsViewModel READ
                 generalSettingsViewModel CONSTANT)
  Q_PROPERTY(qor::app::LoginViewModel* loginViewModel READ loginViewModel CONSTANT)
  Q_PROPERTY(qor::app::LanAccessViewModel* lanAccessViewModel READ lanAccessViewModel CONSTANT)
  Q_PROPERTY(qor::app::PopMenuViewModel* popMenuViewModel READ popMenuViewModel CONSTANT)
  Q_PROPERTY(qor::app::SearchViewModel* searchViewModel READ searchViewModel CONSTANT)
  Q_PROPERTY(qor::app::UpdateViewModel* updateViewModel READ updateViewModel CONSTANT)
  Q_PROPERTY(qor::app::TutorialViewModel* tutorialViewModel READ tutorialViewModel CONSTANT)
  Q_PROPERTY(qor::app::AutostartViewModel* autostartViewModel READ autostartViewModel CONSTANT)
  Q_PROPERTY(
      qor::app::SystemProxyViewModel* systemProxyViewModel READ systemProxyViewModel CONSTANT)

 public:
  using DeviceIPSource = std::function<std::optional<QString>()>;
  using ApiSecretSource = std::function<QString()>;
  using AreaSuccess = std::function<void(const Json& payload)>;
  using AreaFail = std::function<void(int code, const QString& msg)>;

  // The dialog whose areas loadArea fills.
  enum class AreaTarget { CreateProxy = 1, ChangeProxy = 2 };

  HomePageController(DeviceIPSource deviceIP, ApiSecretSource apiSecret);

  static HomePageController* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

  // The start sequence; runs once, right after the controller is made.
  void onInit() override;
  // Signs in again with the stored record, or opens the sign-in dialog without one.
  void checkLoginState();
  // Asks the host to start the core for the stored account on apiPort, then refreshes the list.
  void startProxy();
  // The sign-in dialog's "Login": the dialog closes first, then a successful sign-in starts the
  // core.
  Q_INVOKABLE void loginFromDialog();
  // Fills the target dialog's areas: the country list, or the states of the country `name`.
  void loadArea(const QString& name, AreaTarget target, AreaSuccess success = {},
                AreaFail fail = {});
  // The city list of `state` from the target dialog's states, "Random" first; none for "Random"
  // or a state it does not hold.
  void showCitiesOf(const QString& state, AreaTarget target);
  Q_INVOKABLE void closeAllPopupView();
  // The edit icon of a table row: the change dialog takes that proxy.
  Q_INVOKABLE void editProxyAt(int row);
  // A pick from the area lists of the dialog `target` (AreaTarget): a country loads its states,
  // a state shows its cities.
  Q_INVOKABLE void chooseCountry(const QString& name, int target);
  Q_INVOKABLE void chooseState(const QString& name, int target);
  Q_INVOKABLE void chooseCity(const QString& name) { _searchViewModel.selectCity(name); }

  bool showTutorialPage() const { return _showTutorialPage; }
  void setShowTutorialPage(bool show);
  bool showConfigSetting() const { return _showConfigSetting; }
  void setShowConfigSetting(bool show);
  const QString& deviceIP() const { return _deviceIP; }

  HoverManager* hoverManager() { return &_hoverManager; }
  WindowUtil* windowUtil() { return &_windowUtil; }
  ProxyListViewModel* proxyListViewModel() { return &_proxyListViewModel; }
  CreateProxyViewModel* createProxyViewModel() { return &_createProxyViewModel; }
  ChangeProxyViewModel* changeProxyViewModel() { return &_changeProxyViewModel; }
  GeneralSettingsViewModel* generalSettingsViewModel() { return &_generalSettingsViewModel; }
  LoginViewModel* loginViewModel() { return &_loginViewModel; }
  LanAccessViewModel* lanAccessViewModel() { return &_lanAccessViewModel; }
  PopMenuViewModel* popMenuViewModel() { return &_popMenuViewModel; }
  SearchViewModel* searchViewModel() { return &_searchViewModel; }
  UpdateViewModel* updateViewModel() { return &_updateViewModel; }
  TutorialViewModel* tutorialViewModel() { return &_tutorialViewModel; }
  AutostartViewModel* autostartViewModel() { return &_autostartViewModel; }
  SystemProxyViewModel* systemProxyViewModel() { return &_systemProxyViewModel; }

 signals:
  void showTutorialPageChanged();
  void showConfigSettingChanged();
  void deviceIPChanged();

 private:
  // The automatic sign-in with the stored record, once its password is read.
  void signInWith(const std::optional<LoginModel>& login, bool passwordRead);
  AreaResource& areaTarget(AreaTarget target);
  void onCountryList(const Json& list);
  void onStates(const Json& states, AreaTarget target);

  // Members in the order they are made.
  bool _showTutorialPage = false;
  bool _showConfigSetting = false;
  QString _deviceIP;
  HoverManager _hoverManager;
  WindowUtil _windowUtil;
  ProxyListViewModel _proxyListViewModel;
  CreateProxyViewModel _createProxyViewModel;
  ChangeProxyViewModel _changeProxyViewModel;
  GeneralSettingsViewModel _generalSettingsViewModel;
  LoginViewModel _loginViewModel;
  LanAccessViewModel _lanAccessViewModel;
  PopMenuViewModel _popMenuViewModel;
  SearchViewModel _searchViewModel;
  UpdateViewModel _updateViewModel;
  TutorialViewModel _tutorialViewModel;
  AutostartViewModel _autostartViewModel;
  SystemProxyViewModel _systemProxyViewModel;
  DeviceIPSource _deviceIPSource;
  ApiSecretSource _apiSecretSource;
};

}  // namespace qor::app
