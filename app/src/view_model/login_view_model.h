#pragma once
// The sign-in state and the two input fields of the sign-in dialog.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "model/login_model.h"

namespace qor::app {

class HomePageController;

class LoginViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool isLogin READ isLogin NOTIFY isLoginChanged)
  Q_PROPERTY(bool showPersonalCenter READ showPersonalCenter WRITE setShowPersonalCenter NOTIFY
                 showPersonalCenterChanged)
  Q_PROPERTY(
      bool showLoginView READ showLoginView WRITE setShowLoginView NOTIFY showLoginViewChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceTextChanged)
  Q_PROPERTY(QString username READ username NOTIFY loginModelChanged)
  Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY accountChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QString email READ email NOTIFY loginModelChanged)
  Q_PROPERTY(bool accountFocused MEMBER _accountFocused NOTIFY accountFocusedChanged)
  Q_PROPERTY(bool passwordFocused MEMBER _passwordFocused NOTIFY passwordFocusedChanged)
  Q_PROPERTY(bool obscurePassword MEMBER _obscurePassword NOTIFY obscurePasswordChanged)
  Q_PROPERTY(bool exitHovered MEMBER _exitHovered NOTIFY exitHoveredChanged)
  Q_PROPERTY(bool quitHovered MEMBER _quitHovered NOTIFY quitHoveredChanged)
  Q_PROPERTY(bool rechargeHovered MEMBER _rechargeHovered NOTIFY rechargeHoveredChanged)
  Q_PROPERTY(bool showRecharge READ showRecharge NOTIFY rechargeChanged)
  Q_PROPERTY(QString rechargeMessage READ rechargeMessage NOTIFY rechargeChanged)
  Q_PROPERTY(
      bool showPasswordFileNotice READ showPasswordFileNotice NOTIFY showPasswordFileNoticeChanged)

 public:
  using Completion = std::function<void(const LoginModel& login)>;

  using QObject::QObject;

  const LoginModel& loginModel() const { return _loginModel; }
  void setLoginModel(const LoginModel& login);
  QString username() const;
  QString email() const;

  bool isLogin() const { return _isLogin; }
  void setIsLogin(bool isLogin);
  bool showPersonalCenter() const { return _showPersonalCenter; }
  void setShowPersonalCenter(bool show);
  const QString& balanceText() const { return _balanceText; }
  // The sign-in dialog is open.
  bool showLoginView() const { return _showLoginView; }
  void setShowLoginView(bool show);

  // Both fields drop Chinese ideographs (U+4E00 to U+9FA5), typed or pasted.
  const QString& account() const { return _account; }
  void setAccount(const QString& account);
  const QString& password() const { return _password; }
  void setPassword(const QString& password);
  static QString dropIdeographs(const QString& text);

  bool showRecharge() const { return _showRecharge; }
  const QString& rechargeMessage() const { return _rechargeMessage; }

  // No keyring answers, so the password is kept in the preferences file: the account panel says
  // so until the user puts the word away (remembered).
  bool showPasswordFileNotice() const { return _showPasswordFileNotice; }
  void refreshPasswordFileNotice();
  Q_INVOKABLE void dismissPasswordFileNotice();

  // Checks the two fields, signs in with them as typed, and on success keeps and stores the
  // record, fetches the country list and calls `completion` with the record.
  void login(Completion completion);

  // Opens the sign-in dialog.
  Q_INVOKABLE void showLoginDialog();
  // For actions that need the core, which runs only while signed in: true when signed in;
  // otherwise asks the user to sign in (a toast and the sign-in dialog) and returns false.
  Q_INVOKABLE bool requireSignIn();

  // Signs out: tells the service (with the session being ended), forgets the stored record,
  // closes the proxy core and clears the proxy list.
  Q_INVOKABLE void logout(qor::app::HomePageController* controller);

  // The recharge prompt with `message`; "Sure" opens the account's pay desk in the browser.
  Q_INVOKABLE void showRechargeDialog(const QString& message);
  Q_INVOKABLE void confirmRecharge();
  Q_INVOKABLE void cancelRecharge();

  // The traffic balance in megabytes as shown: "500 M", "1.50 G".
  static QString formatBalance(qint64 megabytes);

 signals:
  void loginModelChanged();
  void isLoginChanged();
  void showPersonalCenterChanged();
  void balanceTextChanged();
  void accountChanged();
  void passwordChanged();
  void showLoginViewChanged();
  void accountFocusedChanged();
  void passwordFocusedChanged();
  void obscurePasswordChanged();
  void exitHoveredChanged();
  void quitHoveredChanged();
  void rechargeHoveredChanged();
  void rechargeChanged();
  void showPasswordFileNoticeChanged();

 private:
  void onSignedIn(const LoginModel& login, const Completion& completion);
  void setBalanceText(const QString& text);
  // The local part of signing out.
  void _logoutAction(HomePageController& controller);
  void setRecharge(bool show, const QString& message);

  LoginModel _loginModel;
  bool _isLogin = false;
  bool _showPersonalCenter = false;
  bool _showLoginView = false;
  QString _balanceText = QStringLiteral("0");
  QString _account;
  QString _password;
  bool _accountFocused = false;
  bool _passwordFocused = false;
  bool _obscurePassword = true;
  bool _exitHovered = false;
  bool _quitHovered = false;
  bool _rechargeHovered = false;
  bool _showRecharge = false;
  QString _rechargeMessage;
  bool _showPasswordFileNotice = false;
};

}  // namespace qor::app
