#pragma once
// The sign-in state and the two input fields of the sign-in dialog.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "model/login_model.h"

namespace qor::app {

class LoginViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool isLogin READ isLogin NOTIFY isLoginChanged)
  Q_PROPERTY(bool showPersonalCenter READ showPersonalCenter WRITE setShowPersonalCenter NOTIFY
                 showPersonalCenterChanged)
  Q_PROPERTY(bool showLoginView READ showLoginView WRITE setShowLoginView NOTIFY
                 showLoginViewChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceTextChanged)
  Q_PROPERTY(QString username READ username NOTIFY loginModelChanged)
  Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY accountChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

 public:
  using Completion = std::function<void(const LoginModel& login)>;

  using QObject::QObject;

  const LoginModel& loginModel() const { return _loginModel; }
  void setLoginModel(const LoginModel& login);
  QString username() const;

  bool isLogin() const { return _isLogin; }
  void setIsLogin(bool isLogin);
  bool showPersonalCenter() const { return _showPersonalCenter; }
  void setShowPersonalCenter(bool show);
  const QString& balanceText() const { return _balanceText; }
  // The sign-in dialog is open.
  bool showLoginView() const { return _showLoginView; }
  void setShowLoginView(bool show);

  const QString& account() const { return _account; }
  void setAccount(const QString& account);
  const QString& password() const { return _password; }
  void setPassword(const QString& password);

  // Checks the two fields, signs in with them as typed, and on success keeps and stores the
  // record, fetches the country list and calls `completion` with the record.
  void login(Completion completion);

  // Opens the sign-in dialog.
  Q_INVOKABLE void showLoginDialog();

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

 private:
  void onSignedIn(const LoginModel& login, const Completion& completion);

  LoginModel _loginModel;
  bool _isLogin = false;
  bool _showPersonalCenter = false;
  bool _showLoginView = false;
  QString _balanceText = QStringLiteral("0");
  QString _account;
  QString _password;
};

}  // namespace qor::app
