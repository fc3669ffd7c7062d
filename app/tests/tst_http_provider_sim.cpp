// The request layer against the provider simulator on loopback (build/bin/provider-sim, skipped
// when it is not built): sign-in with the App's headers and form, the password recovered from
// the answer's `pwd`, sign-out, the update check and the country list stored on the way.

#include <QtTest>

#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "provider_sim_process.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"
#include "utils/crypto_utils.h"

using namespace qor::app;
using qor::test::DemoAccount;
using qor::test::ProviderSimProcess;

// One simulator and one demo account serve all tests, while init() gives each test its own store,
// HTTP client and repository. A sign-in saved by one test therefore does not reach the next.
class HttpProviderSimTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A skip in initTestCase skips all tests of the class, so none runs without the simulator.
    if (!ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    _account = qor::test::demoAccount();
    QVERIFY(_account.has_value());
    QVERIFY(_sim.start());
    _accountService = _sim.accountService();
    _webApi = _sim.webApi();
    QVERIFY(_webApi.startsWith("http://127.0.0.1:"));
  }

  // Qt Test runs this before each test. The objects are made in the order they depend on each
  // other: the store needs the directory, the client the store, and the repository all of them.
  // The feedback is cleared in place.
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
    // Waits for either outcome, so a refusal ends the wait early and its text appears in the next
    // line's message.
    QTRY_VERIFY(login.has_value() || !_feedback.errors.isEmpty());
    QVERIFY2(login.has_value(), qPrintable(_feedback.errors.join("; ")));
    QCOMPARE(login->info->username, _account->username);
    QVERIFY(login->session_id.has_value());
    QCOMPARE(CryptoUtils::decryptPayload(login->info->pwd), _account->password);

    // Signed in, the session travels in the headers; the service accepts the sign-out.
    QVERIFY(_storage->saveLoginModel(*login));
    bool updateAnswered = false;
    // The callback runs whether or not there is an update; here it matters only that the signed-in
    // request was answered. Sign-out is given no callback, so the wait is on this one.
    _repository->checkUpdateRequest(
        {}, [&](const std::optional<UpdateModel>&) { updateAnswered = true; }, "1");
    _repository->logoutRequest();
    QTRY_VERIFY(updateAnswered);
    QVERIFY(_feedback.errors.isEmpty());
  }

  void wrongPasswordIsRefused() {
    std::optional<int> code;
    _repository->loginRequest(_account->username, _account->password + "x",
                              [&](int failCode, const QString&) { code = failCode; }, {});
    QTRY_VERIFY(code.has_value());
    // 0 and 1 are the success codes of the envelope, so a refusal must carry another.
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
    // Same size as the answer: no country is dropped on the way into the store.
    QCOMPARE(stored->size(), countries.size());

    // The key for the states comes from the stored list, which shows that a stored name is one the
    // service accepts.
    const QString first = stored->front().name;
    Json states;
    _repository->loadAreaRequest(
        {.cacheKey = first, .success = [&](const Json& payload) { states = payload; }});
    QTRY_VERIFY(states.is_object() || !_feedback.errors.isEmpty());
    QVERIFY2(states.is_object(), qPrintable(_feedback.errors.join("; ")));
  }

 private:
  // Declared first and so destroyed last, after the client and the repository that talk to it.
  ProviderSimProcess _sim;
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
