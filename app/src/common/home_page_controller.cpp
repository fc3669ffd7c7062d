/*
 * Runs the start sequence and passes data between the view models and the shared services. A
 * stored login, or one typed into the dialog, leads to startProxy, which has the core started and
 * asks for the proxy list. A picked country goes through loadArea, whose answer fills the target
 * dialog and the search lists; a picked state needs no request, since its cities come from the
 * state map kept in that dialog. The constructor and onInit look up services, so
 * InitialBinding::dependencies() has to run first.
 */
#include "common/home_page_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/macro.h"
#include "language/translator.h"
#include "http/request_repository.h"
#include "model/area_model.h"
#include "plugin/s5_proxy_plugin.h"
#include "storage/local_storage.h"
#include "storage/sign_in_vault.h"
#include "utils/crypto_utils.h"
#include "utils/device_id.h"

namespace qor::app {
namespace {

const QString kRandom = QStringLiteral("Random");

// The stored account's name and decrypted password; empty texts when absent.
struct StoredAccount {
  QString username;
  QString password;
};

StoredAccount storedAccount(const std::optional<LoginModel>& login) {
  const bool hasInfo = login && login->info;
  return {hasInfo ? login->info->username : QString(),
          CryptoUtils::decryptPayload(hasInfo ? login->info->pwd : QString())};
}

}  // namespace

// The system proxy view model can be handed _proxyListViewModel because that member is declared
// earlier in the class and so is already made; the order written in this list does not decide it.
HomePageController::HomePageController(DeviceIPSource deviceIP, ApiSecretSource apiSecret)
    : _autostartViewModel(AutostartEntry(AutostartEntry::defaultDirectory(),
                                         QCoreApplication::applicationFilePath())),
      _systemProxyViewModel(InitialBinding::systemProxy(), _proxyListViewModel),
      _deviceIPSource(std::move(deviceIP)),
      _apiSecretSource(std::move(apiSecret)) {
  // The core runs only while signed in: the table's actions ask for a sign-in otherwise.
  _proxyListViewModel.setSignInGate([this] { return _loginViewModel.requireSignIn(); });
  // With _loginViewModel as the receiver, Qt drops the connection when that view model ends.
  connect(&InitialBinding::signInVault(), &SignInVault::passwordInFileChanged, &_loginViewModel,
          &LoginViewModel::refreshPasswordFileNotice);
}

HomePageController* HomePageController::create(QQmlEngine*, QJSEngine*) {
  HomePageController* controller = &InitialBinding::homePageController();
  // InitialBinding holds the controller in a unique_ptr; without CppOwnership the engine would
  // delete it too.
  QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
  return controller;
}

void HomePageController::onInit() {
  // Has to come first: request starts as null and is used below.
  BaseGetController::onInit();
  _updateViewModel.initUpdateViewModel();
  _generalSettingsViewModel.initSettingConfig();
  checkLoginState();

  const QString ip = _deviceIPSource().value_or(QString());
  _deviceIP = ip;
  emit deviceIPChanged();
  if (!setMacroLocalIP(ip)) qWarning("HomePageController: the local address was already set");
  // Takes macroLocalIP() and not ip: if the address was set earlier in the process, that first one
  // is used here, while deviceIP shows the new one.
  request->initConfig(macroLocalIP(), apiPort(), _apiSecretSource());
  // The reference's URLs name loopback: there the API serves a browser or a script on this
  // machine without the install's secret, so a URL opened from the page works as shown.
  _tutorialViewModel.initParamGuideModels(QStringLiteral("http://127.0.0.1:") +
                                          QString::number(apiPort()));
}

void HomePageController::checkLoginState() {
  InitialBinding::signInVault().load([this](std::optional<LoginModel> login, bool passwordRead) {
    signInWith(login, passwordRead);
  });
}

// No record opens the dialog; a record whose password was not read opens it with the account name
// set; a full record signs in directly and goes on to startProxy from the login callback.
void HomePageController::signInWith(const std::optional<LoginModel>& login, bool passwordRead) {
  if (!login) {
    _loginViewModel.setIsLogin(false);
    _loginViewModel.showLoginDialog();
    return;
  }
  _loginViewModel.setLoginModel(*login);
  const StoredAccount account = storedAccount(login);
  _loginViewModel.setAccount(account.username);
  if (!passwordRead) {
    // The record stays: the user types the password once and the keyring gets it again.
    InitialBinding::loadingOverlay().showInfo(
        Translator::instance().translate("The password could not be read from the keyring"));
    _loginViewModel.showLoginDialog();
    return;
  }
  _loginViewModel.setPassword(account.password);
  _loginViewModel.login([this](const LoginModel&) { startProxy(); });
}

void HomePageController::startProxy() {
  // The record just signed in: the stored one may have its password in the keyring.
  const StoredAccount account = storedAccount(_loginViewModel.loginModel());
  getUUID(InitialBinding::localStorage());
  // The password goes first and the username last; both are texts, so a swap would still compile.
  S5ProxyPlugin::startProxy(account.password, apiPort(), account.username);
  // A core that starts records requests; the stored "Record requests" reaches it with its first
  // answer.
  _proxyListViewModel.requestLog()->sendSettingOnNextAnswer();
  _proxyListViewModel.getProxyDetailList();
}

void HomePageController::loginFromDialog() {
  _loginViewModel.setShowLoginView(false);
  _loginViewModel.login([this](const LoginModel&) { startProxy(); });
}

void HomePageController::editProxyAt(int row) {
  if (const ProxyModel* proxy = _proxyListViewModel.proxyAt(row)) {
    _changeProxyViewModel.initChangeResource(*this, *proxy);
  }
}

void HomePageController::chooseCountry(const QString& name, int target) {
  _searchViewModel.selectCountry(
      name, [this, target](const QString& country) { loadArea(country, AreaTarget(target)); });
}

void HomePageController::chooseState(const QString& name, int target) {
  _searchViewModel.selectState(
      name, [this, target](const QString& state) { showCitiesOf(state, AreaTarget(target)); });
}

void HomePageController::showCitiesOf(const QString& state, AreaTarget target) {
  QStringList cities;
  const Json& stateMap = areaTarget(target).stateMap();
  const auto found = stateMap.find(state.toStdString());
  // The state map holds "Random" with an empty array, so without the first test picking it would
  // give a list of just "Random" instead of an empty one. With "Texas" mapped to ["Austin", 5],
  // the result is Random, Austin: entries that are not texts are skipped.
  if (state != kRandom && found != stateMap.end() && found->is_array()) {
    cities.append(kRandom);
    for (const Json& city : *found) {
      if (city.is_string()) cities.append(QString::fromStdString(city.get<std::string>()));
    }
  }
  _searchViewModel.setCityList(cities);
}

void HomePageController::loadArea(const QString& name, AreaTarget target, AreaSuccess success,
                                  AreaFail fail) {
  // "Random" is settled here without a request, and neither success nor fail is called for it.
  if (name == kRandom) {
    areaTarget(target).resetAreaResource();
    InitialBinding::loadingOverlay().hideLoading();
    _searchViewModel.setStateList({});
    _searchViewModel.setCityList({});
    return;
  }
  LoadAreaOptions options;
  options.cacheKey = name;
  options.isLoading = true;
  options.fail = [fail = std::move(fail)](int code, const QString& msg) {
    if (fail) fail(code, msg);
  };
  options.success = [this, target, success = std::move(success)](const Json& payload) {
    // The shape of the answer, not name, tells the cases apart: an array is the country list, an
    // object maps states to cities. Any other shape fills nothing, yet success still runs.
    if (payload.is_array()) {
      onCountryList(payload);
    } else if (payload.is_object()) {
      onStates(payload, target);
    }
    if (success) success(payload);
  };
  request->loadAreaRequest(std::move(options));
}

// The list goes to both dialogs whatever target was asked for. The search view model comes last
// because the vector is moved into that call and must not be used afterwards.
void HomePageController::onCountryList(const Json& list) {
  std::vector<AreaModel> countries = AreaModel::listFromJson(list);
  countries.insert(countries.begin(), AreaModel::random());
  _createProxyViewModel.setCountryList(countries);
  _changeProxyViewModel.setCountryList(countries);
  _searchViewModel.setCountryList(std::move(countries));
}

void HomePageController::onStates(const Json& states, AreaTarget target) {
  QStringList keys{kRandom};
  for (const auto& [key, value] : states.items()) keys.append(QString::fromStdString(key));
  Json stateMap = states;
  stateMap[kRandom.toStdString()] = Json::array();
  areaTarget(target).setStates(std::move(stateMap), keys);
  _searchViewModel.setStateList(keys);
}

// Any value other than ChangeProxy, including a number from QML that names no target, selects the
// create dialog.
AreaResource& HomePageController::areaTarget(AreaTarget target) {
  if (target == AreaTarget::ChangeProxy) return _changeProxyViewModel;
  return _createProxyViewModel;
}

void HomePageController::closeAllPopupView() { _loginViewModel.setShowPersonalCenter(false); }

void HomePageController::setShowTutorialPage(bool show) {
  // An unchanged value sends no signal, so bindings are not evaluated again for nothing.
  if (_showTutorialPage == show) return;
  _showTutorialPage = show;
  emit showTutorialPageChanged();
}

void HomePageController::setShowConfigSetting(bool show) {
  if (_showConfigSetting == show) return;
  _showConfigSetting = show;
  emit showConfigSettingChanged();
}

}  // namespace qor::app
