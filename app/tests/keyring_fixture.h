#pragma once
// The App's sign-in on a canned account service, for the tests of where the password is kept:
// the service answers every sign-in with one record whose `pwd` hides kPassword, and the test
// reads the preferences file as it lies on disk.

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/method_channel.h"
#include "http/canned_http_request.h"
#include "storage/local_storage.h"
#include "storage/sign_in_vault.h"

namespace qor::test {

// "demo-Passw0rd!" as the account service hides it with the payload key.
inline const QString kStoredPwd =
    QStringLiteral("P3NmQQRJB2dvPnZOUUN0SmwncFscGgoNEQwVCAcYCAMRJR5BKgBXNBQePxZUDQ==");
inline const QString kPassword = QStringLiteral("demo-Passw0rd!");
inline const QString kAccount = QStringLiteral("user1");

class KeyringFixture {
 public:
  // The passwords that sign-in requests carried, in order.
  QStringList sentPasswords;

  KeyringFixture() {
    QStandardPaths::setTestModeEnabled(true);
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler(
            [](const QString& method, const QVariant&, const qor::MethodChannel::Reply& reply) {
              if (method != QLatin1String("close")) reply(QString());
            });
  }

  // A fresh container, as a new start of the program would have.
  void bind() {
    qor::app::InitialBinding::dependencies(
        {[this](qor::app::LocalStorage&) {
           return std::make_unique<qor::app::CannedHttpRequest>(
               [this](const qor::app::CannedCall& call) { return answer(call); });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QStringLiteral("keyring-secret"); }});
  }

  // Lets the canned answers that are on their way arrive, then ends the container.
  static void release() {
    for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
    qor::app::InitialBinding::release();
  }

  static qor::app::LoginModel signInRecord() {
    return *qor::app::LoginModel::fromJson(qor::app::Json::parse(
        "{\"info\":{\"email\":\"u@example.com\",\"username\":\"user1\",\"pwd\":\"" +
        kStoredPwd.toStdString() + "\",\"ip_nums\":5},\"balance\":1500,\"session_id\":\"s-1\"}"));
  }

  // The preferences file's bytes as they are on disk.
  static QByteArray preferencesOnDisk() {
    QFile file(qor::app::PreferencesFile::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Signs in through the dialog as the user would; true once signed in and the password has
  // gone to the keyring or stayed in the file.
  static bool signInFromTheDialog() {
    QSignalSpy moved(&qor::app::InitialBinding::signInVault(),
                     &qor::app::SignInVault::moveFinished);
    qor::app::HomePageController& controller = qor::app::InitialBinding::homePageController();
    controller.loginViewModel()->setAccount(kAccount);
    controller.loginViewModel()->setPassword(kPassword);
    controller.loginFromDialog();
    return QTest::qWaitFor([&] { return controller.loginViewModel()->isLogin(); }, 5000) &&
           moved.wait(10000);
  }

  // The next start of the program, with the files as they are; true once signed in.
  bool restartSignedIn() {
    release();
    sentPasswords.clear();
    bind();
    return QTest::qWaitFor(
        [] { return qor::app::InitialBinding::homePageController().loginViewModel()->isLogin(); },
        10000);
  }

 private:
  qor::app::CannedHttpRequest::Outcome answer(const qor::app::CannedCall& call) {
    const auto ok = [](qor::app::Json payload) {
      return qor::app::Json{{"code", 1}, {"msg", "ok"}, {"ret_data", std::move(payload)}};
    };
    if (call.path == "/api/login") {
      for (const auto& [name, value] : call.params) {
        if (name == "password") sentPasswords.append(value);
      }
      return ok(signInRecord().toJson());
    }
    if (call.path == "/api/check_update") return qor::app::Json{{"code", 2}, {"msg", "none"}};
    if (call.path == "/get_all_area_all") return ok(qor::app::Json::array());
    if (call.path.startsWith("/getProxyDetailList")) {
      return qor::app::Json{
          {"code", 1}, {"msg", "ok"}, {"data", {{"contact", {{"proxies", nullptr}}}}}};
    }
    return qor::app::Json{{"code", 1}, {"msg", "ok"}, {"ret_data", nullptr}};
  }
};

}  // namespace qor::test
