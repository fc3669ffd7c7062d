#include "view_model/login_view_model.h"

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "storage/local_storage.h"

namespace qor::app {

void LoginViewModel::setLoginModel(const LoginModel& login) {
  if (_loginModel == login) return;
  _loginModel = login;
  emit loginModelChanged();
}

QString LoginViewModel::username() const {
  return _loginModel.info ? _loginModel.info->username : QString();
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

void LoginViewModel::setAccount(const QString& account) {
  if (_account == account) return;
  _account = account;
  emit accountChanged();
}

void LoginViewModel::setPassword(const QString& password) {
  if (_password == password) return;
  _password = password;
  emit passwordChanged();
}

QString LoginViewModel::formatBalance(qint64 megabytes) {
  if (megabytes <= 1000) return QStringLiteral("%1 M").arg(megabytes);
  return QStringLiteral("%1 G").arg(static_cast<double>(megabytes) / 1000.0, 0, 'f', 2);
}

void LoginViewModel::login(Completion completion) {
  const Translator& translator = Translator::instance();
  if (_account.isEmpty()) {
    InitialBinding::loadingOverlay().showInfo(translator.translate("Please enter your login account"));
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
      _account, _password, [](int, const QString&) {},
      [this, completion = std::move(completion)](const LoginModel& login) {
        onSignedIn(login, completion);
      });
}

void LoginViewModel::onSignedIn(const LoginModel& login, const Completion& completion) {
  setLoginModel(login);
  setIsLogin(true);
  InitialBinding::localStorage().saveLoginModel(login);
  const QString balance = formatBalance(login.balance.value_or(0));
  if (_balanceText != balance) {
    _balanceText = balance;
    emit balanceTextChanged();
  }
  InitialBinding::requestRepository().loadAreaRequest();
  if (completion) completion(login);
}

void LoginViewModel::showLoginDialog() { setShowLoginView(true); }

void LoginViewModel::setShowLoginView(bool show) {
  if (_showLoginView == show) return;
  _showLoginView = show;
  emit showLoginViewChanged();
}

}  // namespace qor::app
