#include "view_model/login_view_model.h"

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "plugin/s5_proxy_plugin.h"
#include "storage/local_storage.h"
#include "storage/sign_in_vault.h"
#include "utils/browser.h"
#include "utils/ideographs.h"

namespace qor::app {

void LoginViewModel::setLoginModel(const LoginModel& login) {
  if (_loginModel == login) return;
  _loginModel = login;
  emit loginModelChanged();
}

QString LoginViewModel::username() const {
  return _loginModel.info ? _loginModel.info->username : QString();
}

QString LoginViewModel::email() const {
  return _loginModel.info ? _loginModel.info->email : QString();
}

void LoginViewModel::setIsLogin(bool isLogin) {
  if (_isLogin == isLogin) return;
  _isLogin = isLogin;
  emit isLoginChanged();
}

void LoginViewModel::setShowPersonalCenter(bool show) {
  if (_showPersonalCenter == show) return;
  _showPersonalCenter = show;
  emit showPersonalCenterChanged();
}

// The comparison uses the filtered text, so typing an ideograph into "abc" filters back to "abc"
// and emits nothing.
void LoginViewModel::setAccount(const QString& account) {
  const QString filtered = dropIdeographs(account);
  if (_account == filtered) return;
  _account = filtered;
  emit accountChanged();
}

void LoginViewModel::setPassword(const QString& password) {
  const QString filtered = dropIdeographs(password);
  if (_password == filtered) return;
  _password = filtered;
  emit passwordChanged();
}

// The call is fully qualified because this member hides the free function of the same name;
// unqualified, it would call itself forever.
QString LoginViewModel::dropIdeographs(const QString& text) {
  return qor::app::dropIdeographs(text);
}

// Counts 1000 megabytes to the gigabyte, and 1000 itself still shows as megabytes: 1000 gives
// "1000 M", 1500 gives "1.50 G".
QString LoginViewModel::formatBalance(qint64 megabytes) {
  if (megabytes <= 1000) return QStringLiteral("%1 M").arg(megabytes);
  return QStringLiteral("%1 G").arg(static_cast<double>(megabytes) / 1000.0, 0, 'f', 2);
}

void LoginViewModel::login(Completion completion) {
  const Translator& translator = Translator::instance();
  if (_account.isEmpty()) {
    InitialBinding::loadingOverlay().showInfo(
        translator.translate("Please enter your login account"));
    return;
  }
  if (_password.isEmpty()) {
    InitialBinding::loadingOverlay().showInfo(
        translator.translate("Please enter your login password"));
    return;
  }
  // The request layer shows the failure as a toast because a fail completion is given; the
  // completion itself has nothing more to do.
  InitialBinding::requestRepository().loginRequest(
      _account, _password, ignoreFailure,
      [this, completion = std::move(completion)](const LoginModel& login) {
        onSignedIn(login, completion);
      });
}

void LoginViewModel::onSignedIn(const LoginModel& login, const Completion& completion) {
  setLoginModel(login);
  setIsLogin(true);
  InitialBinding::signInVault().save(login);
  setBalanceText(formatBalance(login.balance.value_or(0)));
  InitialBinding::requestRepository().loadAreaRequest();
  if (completion) completion(login);
}

void LoginViewModel::setBalanceText(const QString& text) {
  if (_balanceText == text) return;
  _balanceText = text;
  emit balanceTextChanged();
}

void LoginViewModel::logout(HomePageController* controller) {
  // The request's headers are taken from the stored record now, before it is removed below.
  InitialBinding::requestRepository().logoutRequest();
  setLoginModel(LoginModel());
  setIsLogin(false);
  InitialBinding::signInVault().forget();
  if (controller) _logoutAction(*controller);
}

void LoginViewModel::_logoutAction(HomePageController& controller) {
  // The desktop must not go on through ports that are about to close.
  controller.systemProxyViewModel()->stopUsing();
  S5ProxyPlugin::closeProxy();
  controller.proxyListViewModel()->resetVariables();
}

void LoginViewModel::showRechargeDialog(const QString& message) { setRecharge(true, message); }

void LoginViewModel::confirmRecharge() {
  jumpBrowser(_loginModel.pay_desk_url.value_or(QString()));
  // Passes the current message again, so the prompt closes without its text changing.
  setRecharge(false, _rechargeMessage);
}

void LoginViewModel::cancelRecharge() { setRecharge(false, _rechargeMessage); }

// Both values share one signal and are set before it is emitted, so a handler sees the new message
// together with the new visibility.
void LoginViewModel::setRecharge(bool show, const QString& message) {
  if (_showRecharge == show && _rechargeMessage == message) return;
  _showRecharge = show;
  _rechargeMessage = message;
  emit rechargeChanged();
}

void LoginViewModel::refreshPasswordFileNotice() {
  const bool show = InitialBinding::signInVault().passwordInFile() &&
                    !InitialBinding::localStorage().passwordNoticeDismissed();
  if (_showPasswordFileNotice == show) return;
  _showPasswordFileNotice = show;
  emit showPasswordFileNoticeChanged();
}

void LoginViewModel::dismissPasswordFileNotice() {
  InitialBinding::localStorage().dismissPasswordNotice();
  refreshPasswordFileNotice();
}

void LoginViewModel::showLoginDialog() { setShowLoginView(true); }

bool LoginViewModel::requireSignIn() {
  if (_isLogin) return true;
  InitialBinding::loadingOverlay().showInfo(
      Translator::instance().translate("Please sign in first"));
  showLoginDialog();
  return false;
}

void LoginViewModel::setShowLoginView(bool show) {
  if (_showLoginView == show) return;
  _showLoginView = show;
  emit showLoginViewChanged();
}

}  // namespace qor::app
