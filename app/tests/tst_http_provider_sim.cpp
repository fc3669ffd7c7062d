// The request layer against the provider simulator on loopback (build/bin/provider-sim, skipped
// when it is not built): sign-in with the App's headers and form, the password recovered from
// the answer's `pwd`, sign-out, the update check and the country list stored on the way.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"
#include "utils/crypto_utils.h"

using namespace qor::app;

namespace {

QString binDir() {
  const QString fromEnvironment = qEnvironmentVariable("QOR_TEST_BIN_DIR");
  return fromEnvironment.isEmpty() ? QStringLiteral(QOR_TEST_BIN_DIR) : fromEnvironment;
}

struct DemoAccount {
  QString username;
  QString password;
};

// The simulator's first account, from the accounts file it was given.
std::optional<DemoAccount> demoAccount() {
  QFile file(binDir() + QStringLiteral("/provider-sim-data/accounts.json"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const Json accounts = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (!accounts.contains("accounts") || accounts["accounts"].empty()) return std::nullopt;
  const Json& first = accounts["accounts"][0];
  return DemoAccount{QString::fromStdString(first.value("username", "")),
                     QString::fromStdString(first.value("password", ""))};
}

}  // namespace

class HttpProviderSimTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString program = binDir() + QStringLiteral("/provider-sim");
    if (!QFile::exists(program)) QSKIP("provider-sim is not built");
    _account = demoAccount();
    QVERIFY(_account.has_value());
    // Free ports for everything; the first line of output names them.
    _sim.start(program, {"--account-port", "0", "--web-port", "0", "--upstream-port", "0"});
    QVERIFY(_sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(_sim.canReadLine() || _sim.state() != QProcess::Running, 10000);
    const QJsonObject endpoints = QJsonDocument::fromJson(_sim.readLine()).object();
    _accountService = endpoints.value("account_service").toString();
    _webApi = endpoints.value("web_api").toString();
    QVERIFY(_accountService.startsWith("http://127.0.0.1:"));
    QVERIFY(_webApi.startsWith("http://127.0.0.1:"));
  }

  void cleanupTestCase() {
    if (_sim.state() == QProcess::NotRunning) return;
    _sim.terminate();
    if (!_sim.waitForFinished(5000)) _sim.kill();
  }

  void init() {
    _feedback = RecordingFeedback();
    _dir = std::make_unique<QTemporaryDir>();
    _storage = std::make_unique<LocalStorage>(_dir->filePath("preferences.json"));
    _http = std::make_unique<NetworkHttpRequest>(*_storage, _accountService);
    _repository = std::make_unique<RequestRepository>(*_http, _feedback, *_storage, _webApi);
  }

  void signInRecoversThePassword() {
    std::optional<LoginModel> login;
    _repository->loginRequest(_account->username, _account->password, {},
                              [&](const LoginModel& received) { login = received; });
    QTRY_VERIFY(login.has_value() || !_feedback.errors.isEmpty());
    QVERIFY2(login.has_value(), qPrintable(_feedback.errors.join("; ")));
    QCOMPARE(login->info->username, _account->username);
    QVERIFY(login->session_id.has_value());
    QCOMPARE(CryptoUtils::decryptPayload(login->info->pwd), _account->password);

    // Signed in, the session travels in the headers; the service accepts the sign-out.
    QVERIFY(_storage->saveLoginModel(*login));
    bool updateAnswered = false;
    _repository->checkUpdateRequest({}, [&](const std::optional<UpdateModel>&) {
      updateAnswered = true;
    }, "1");
    _repository->logoutRequest();
    QTRY_VERIFY(updateAnswered);
    QVERIFY(_feedback.errors.isEmpty());
  }

  void wrongPasswordIsRefused() {
    std::optional<int> code;
    _repository->loginRequest(_account->username, _account->password + "x",
                              [&](int failCode, const QString&) { code = failCode; }, {});
    QTRY_VERIFY(code.has_value());
    QVERIFY(*code != 0 && *code != 1);
    QCOMPARE(_feedback.errors.size(), 1);
  }

  void countryListIsStoredAndStatesFollow() {
    Json countries;
    _repository->loadAreaRequest({.success = [&](const Json& payload) { countries = payload; }});
    QTRY_VERIFY(countries.is_array() || !_feedback.errors.isEmpty());
    QVERIFY2(countries.is_array() && !countries.empty(), qPrintable(_feedback.errors.join("; ")));
    const auto stored = _storage->getAreaList();
    QVERIFY(stored.has_value());
    QCOMPARE(stored->size(), countries.size());

    const QString first = stored->front().name;
    Json states;
    _repository->loadAreaRequest({.cacheKey = first,
                                  .success = [&](const Json& payload) { states = payload; }});
    QTRY_VERIFY(states.is_object() || !_feedback.errors.isEmpty());
    QVERIFY2(states.is_object(), qPrintable(_feedback.errors.join("; ")));
  }

 private:
  QProcess _sim;
  std::optional<DemoAccount> _account;
  QString _accountService;
  QString _webApi;
  RecordingFeedback _feedback;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<LocalStorage> _storage;
  std::unique_ptr<NetworkHttpRequest> _http;
  std::unique_ptr<RequestRepository> _repository;
};

QTEST_GUILESS_MAIN(HttpProviderSimTest)
#include "tst_http_provider_sim.moc"
