// The App's start: automatic sign-in with the stored record, the local base URL, "start" over
// the channel with apiPort, the first list refresh, and the area loading of both dialogs.
// The network is canned; the channel's host is a recorder.
#include <QStandardPaths>
#include <QtTest>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/macro.h"
#include "common/method_channel.h"
#include "http/canned_http_request.h"
#include "http/request_repository.h"
#include "storage/local_storage.h"
#include "view_model/change_proxy_view_model.h"

using namespace qor::app;

namespace {

// "demo-Passw0rd!" as the account service hides it with the key "qorproxy.info".
const char* const kStoredPwd = "P3NmQQRJB2dvPnZOUUN0SmwncFscGgoNEQwVCAcYCAMRJR5BKgBXNBQePxZUDQ==";
// The plain text of kStoredPwd. The two have to change together, or the sign-in and "start" checks
// compare against the wrong password.
const char* const kPassword = "demo-Passw0rd!";

// Serves both as the stored record, through LoginModel::fromJson, and as the service's answer to a
// sign-in, so the two agree on name and password.
Json loginPayload() {
  return Json::parse(std::string(R"({"info":{"email":"u@example.com","username":"user1","pwd":")") +
                     kStoredPwd + R"(","ip_nums":5},"balance":1500,"session_id":"s-1"})");
}

// Returns the first value under the key. A missing key gives a null string, which compares equal
// to an empty one.
QString formValue(const FormParams& params, const QString& key) {
  for (const auto& [name, value] : params) {
    if (name == key) return value;
  }
  return {};
}

struct ChannelCall {
  QString method;
  QVariant arguments;
};

}  // namespace

class TestStartSequence : public QObject {
  Q_OBJECT

 private:
  QList<ChannelCall> _channelCalls;
  QList<CannedCall> _sent;
  // Read anew at each request, so it decides the answer to whatever the controller sends, apart
  // from the update check.
  std::function<CannedHttpRequest::Outcome(const CannedCall&)> _answer;

  // A fresh container whose network answers through _answer and records what was sent.
  void bind() {
    // The three callables supply the HTTP client, the device address and the secret that later
    // shows up as the token of the list refresh.
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           // Every client made here shares _sent and _answer through this, so the record keeps one
           // order across clients.
           return std::make_unique<CannedHttpRequest>([this](const CannedCall& call) {
             // The start's update check has its own tests (tst_update): here it finds nothing.
             if (call.path == "/api/check_update") {
               // Returned before the call is recorded; otherwise the counts and the isEmpty()
               // checks on _sent would include the update check.
               return CannedHttpRequest::Outcome(Json{{"code", 2}, {"msg", "no update"}});
             }
             // Recorded before it is answered, so requests that fail are in the list too.
             _sent.append(call);
             return _answer(call);
           });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QStringLiteral("start-secret"); }});
  }

  // The account service's success form: code 1 with the payload under "ret_data". The core's proxy
  // list uses "data" instead and is built by hand below.
  static Json envelope(Json payload) {
    return Json{{"code", 1}, {"msg", "ok"}, {"ret_data", std::move(payload)}};
  }

  // The default answers for a complete start. The proxy list is matched by prefix because its path
  // carries the token as a query, and its null "proxies" stands for an empty list. A path not
  // named here fails with a NetError, so an unexpected request does not pass as a success.
  CannedHttpRequest::Outcome answerLikeTheServices(const CannedCall& call) {
    if (call.path == "/api/login") return envelope(loginPayload());
    if (call.path == "/get_all_area_all") {
      return envelope(Json::parse(R"([{"en_name":"United States","name":"US"}])"));
    }
    if (call.path.startsWith("/getProxyDetailList")) {
      return Json{{"code", 1}, {"msg", "ok"}, {"data", {{"contact", {{"proxies", nullptr}}}}}};
    }
    return NetError{9999, "Unknown exception"};
  }

  // Paths in the order they were sent, including any query text.
  QStringList sentPaths() const {
    QStringList paths;
    for (const CannedCall& call : _sent) paths.append(call.path);
    return paths;
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Installed once for all tests, as the handler only appends to a list that init() clears. The
    // immediate reply lets the controller go on to the requests that follow "start".
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler([this](const QString& method, const QVariant& arguments,
                                     const qor::MethodChannel::Reply& reply) {
          _channelCalls.append({method, arguments});
          if (method != QLatin1String("close")) reply(QString());
        });
  }

  void init() {
    _channelCalls.clear();
    _sent.clear();
    // Undoes the answers a previous test may have put in place.
    _answer = [this](const CannedCall& call) { return answerLikeTheServices(call); };
    // Sets up a container with the default dependencies; bind() then replaces it with the canned
    // ones.
    InitialBinding::dependencies();
    // Without this a record saved by one test would sign the next one in.
    QFile::remove(PreferencesFile::defaultPath());
  }

  void cleanup() {
    // Canned answers arrive on zero-time timers; let the chains a test started run out (a
    // sign-in leads to at most three more requests) before their receivers go.
    for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
    InitialBinding::release();
  }

  // The second call has to give the same port, because the base URL for the core and the port sent
  // with "start" are obtained by separate calls and must agree.
  void apiPortIsFixedAndInRange() {
    const int port = apiPort();
    QVERIFY(port >= 9000 && port <= 9999);
    QCOMPARE(apiPort(), port);
  }

  void storedRecordSignsInAndStartsTheCore() {
    bind();
    LoginModel stored = *LoginModel::fromJson(loginPayload());
    // Saved before the controller exists, since its creation reads the record and begins the
    // sign-in.
    QVERIFY(InitialBinding::localStorage().saveLoginModel(stored));

    HomePageController& controller = InitialBinding::homePageController();
    const QString localBase = QStringLiteral("http://127.0.0.1:%1").arg(apiPort());
    QCOMPARE(controller.deviceIP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(macroLocalIP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(InitialBinding::requestRepository().localBaseUrl(), localBase);

    // The sign-in uses the stored name and the decrypted password.
    QCOMPARE(_sent.size(), 1);
    QCOMPARE(_sent[0].path, QStringLiteral("/api/login"));
    QCOMPARE(formValue(_sent[0].params, "username"), QStringLiteral("user1"));
    QCOMPARE(formValue(_sent[0].params, "password"), QString::fromLatin1(kPassword));

    // "start" waits for the sign-in's answer, so the loop has to run first.
    QTRY_COMPARE(_channelCalls.size(), 1);
    QCOMPARE(_channelCalls[0].method, QStringLiteral("start"));
    // The whole map is compared, so an additional entry would fail the test as well. The port
    // crosses as decimal text, not as a number.
    const QVariantMap expected{{"username", "user1"},
                               {"password", QString::fromLatin1(kPassword)},
                               {"port", QString::number(apiPort())}};
    QCOMPARE(_channelCalls[0].arguments.toMap(), expected);

    LoginViewModel& login = *controller.loginViewModel();
    QVERIFY(login.isLogin());
    // The payload's balance of 1500 is shown divided by 1000 with two decimals, 1.50.
    QCOMPARE(login.balanceText(), QStringLiteral("1.50 G"));
    QVERIFY(!login.showLoginView());

    // After "start": the country list of the sign-in and the first list refresh on the core,
    // which carries the install's secret (nothing but the three texts crossed the channel).
    QTRY_VERIFY(sentPaths().contains("/getProxyDetailList?token=start-secret"));
    QVERIFY(sentPaths().contains("/get_all_area_all"));
    // Searched for rather than taken by index, as the order of the requests after "start" is not
    // part of the check. The wait above has already proved that a match exists, so the iterator
    // can be dereferenced.
    const auto refresh = std::find_if(_sent.begin(), _sent.end(), [](const CannedCall& call) {
      return call.path.startsWith("/getProxyDetailList");
    });
    // The refresh has to carry the local base URL itself, as it goes to the core and not to the
    // account service.
    QCOMPARE(refresh->baseUrl, std::optional<QString>(localBase));
    // init() removed the preferences, so the start itself must have stored this id.
    QVERIFY(InitialBinding::localStorage().getStorageUUID().has_value());
  }

  void noStoredRecordOpensTheSignInDialog() {
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    QVERIFY(controller.loginViewModel()->showLoginView());
    QVERIFY(!controller.loginViewModel()->isLogin());
    // Gives zero-time timers a turn, so that a request or "start" that was merely queued would
    // show up in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(_sent.isEmpty());
    QVERIFY(_channelCalls.isEmpty());
  }

  void recordWithoutInfoStopsAtTheFirstCheck() {
    bind();
    // A record that exists but has no info. Unlike a missing record it leaves the dialog closed
    // and shows a toast, and the start ends before any sign-in request.
    QVERIFY(InitialBinding::localStorage().saveLoginModel(LoginModel{}));
    HomePageController& controller = InitialBinding::homePageController();
    QVERIFY(!controller.loginViewModel()->showLoginView());
    QCOMPARE(InitialBinding::loadingOverlay().toastText(),
             QStringLiteral("Please enter your login account"));
    QCoreApplication::processEvents();
    QVERIFY(_sent.isEmpty());
    QVERIFY(_channelCalls.isEmpty());
  }

  void failedSignInDoesNotStartTheCore() {
    // Any code but 1 would do for a refusal; here 5 comes with a message, which has to reach the
    // toast unchanged.
    _answer = [](const CannedCall&) {
      return CannedHttpRequest::Outcome(Json{{"code", 5}, {"msg", "wrong password"}});
    };
    bind();
    QVERIFY(InitialBinding::localStorage().saveLoginModel(*LoginModel::fromJson(loginPayload())));
    HomePageController& controller = InitialBinding::homePageController();
    QTRY_COMPARE(InitialBinding::loadingOverlay().toastText(), QStringLiteral("wrong password"));
    QVERIFY(!controller.loginViewModel()->isLogin());
    QVERIFY(_channelCalls.isEmpty());
  }

  // The numbers are cast to AreaTarget in the test, so they have to stay in step with that enum.
  void randomAreaResetsWithoutARequest_data() {
    QTest::addColumn<int>("target");
    QTest::newRow("create dialog") << 1;
    QTest::newRow("change dialog") << 2;
  }
  void randomAreaResetsWithoutARequest() {
    QFETCH(int, target);
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    const auto dialog = HomePageController::AreaTarget(target);
    // The cast gives both branches the common base type; without it the conditional mixes two
    // unrelated view models and does not compile.
    AreaResource& resource = dialog == HomePageController::AreaTarget::CreateProxy
                                 ? static_cast<AreaResource&>(*controller.createProxyViewModel())
                                 : *controller.changeProxyViewModel();
    // Filled first, so that the empty lists below prove a reset and not just an untouched start.
    resource.setStates(Json{{"CA", Json::array()}}, {"Random", "CA"});
    controller.searchViewModel()->setStateList({"Random", "CA"});
    controller.searchViewModel()->setCityList({"LA"});

    bool called = false;
    // "Random" has no states to fetch, so the lists are cleared within the call and the callback
    // is never run.
    controller.loadArea("Random", dialog, [&](const Json&) { called = true; });
    QVERIFY(resource.stateList().isEmpty());
    QVERIFY(controller.searchViewModel()->stateList().isEmpty());
    QVERIFY(controller.searchViewModel()->cityList().isEmpty());
    QVERIFY(!called);
    QCoreApplication::processEvents();
    // Holds because nothing is stored: without a record the start sends no sign-in that would be
    // counted here.
    QVERIFY(_sent.isEmpty());
  }

  void countryListStartsWithRandom() {
    _answer = [](const CannedCall&) {
      return CannedHttpRequest::Outcome(envelope(Json::parse(
          R"([{"en_name":"United States","name":"US"},{"en_name":"Germany","name":"DE"}])")));
    };
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    Json received;
    controller.loadArea("", HomePageController::AreaTarget::CreateProxy,
                        [&](const Json& payload) { received = payload; });
    QTRY_VERIFY(received.is_array());
    QCOMPARE(formValue(_sent.last().params, "cache_key"), QString());

    const std::vector<AreaModel> expected{
        AreaModel::random(), {"United States", "us", "US"}, {"Germany", "de", "DE"}};
    QVERIFY(controller.createProxyViewModel()->countryList() == expected);
    QVERIFY(controller.changeProxyViewModel()->countryList() == expected);
    QVERIFY(controller.searchViewModel()->countryList() == expected);
    QCOMPARE(expected[0].flag, QStringLiteral("peer"));
    QCOMPARE(received.size(), std::size_t(2));
  }

  void statesGoToTheTargetDialog() {
    _answer = [](const CannedCall&) {
      return CannedHttpRequest::Outcome(
          envelope(Json::parse(R"({"Texas":["Austin"],"Ohio":["Columbus"]})")));
    };
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    bool called = false;
    // With a country code the states go to the named dialog and to the shared search list; the
    // create dialog must stay empty.
    controller.loadArea("US", HomePageController::AreaTarget::ChangeProxy,
                        [&](const Json&) { called = true; });
    QTRY_VERIFY(called);
    QCOMPARE(formValue(_sent.last().params, "cache_key"), QStringLiteral("US"));

    // Texas before Ohio is the order of the answer. A JSON type that sorts its keys would swap
    // them and fail here.
    const QStringList keys{"Random", "Texas", "Ohio"};
    QCOMPARE(controller.changeProxyViewModel()->stateList(), keys);
    QCOMPARE(controller.searchViewModel()->stateList(), keys);
    QVERIFY(controller.createProxyViewModel()->stateList().isEmpty());
    const Json& states = controller.changeProxyViewModel()->stateMap();
    // The added "Random" entry has an empty city array, so looking up any listed state finds a
    // key.
    QCOMPARE(states.at("Random"), Json::array());
    QCOMPARE(states.at("Texas"), Json::parse(R"(["Austin"])"));
  }

  void failedAreaRequestKeepsTheLists() {
    _answer = [](const CannedCall&) {
      return CannedHttpRequest::Outcome(NetError{1004, "Connection timed out!"});
    };
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    controller.searchViewModel()->setStateList({"Random", "CA"});
    int failCode = 0;
    // No success callback is passed; the failure callback receives the NetError's code.
    controller.loadArea("US", HomePageController::AreaTarget::CreateProxy, {},
                        [&](int code, const QString&) { failCode = code; });
    QTRY_COMPARE(failCode, 1004);
    // The old lists survive a failure, so a lost connection does not empty a choice already on
    // screen.
    QCOMPARE(controller.searchViewModel()->stateList(), QStringList({"Random", "CA"}));
  }

  // The edit dialog opens only once the proxy's states have come, with its state's cities shown;
  // a failed area request keeps it closed.
  void changeDialogOpensWhenItsAreasHaveLoaded_data() {
    QTest::addColumn<bool>("areasAnswer");
    QTest::newRow("areas loaded") << true;
    QTest::newRow("area request failed") << false;
  }
  void changeDialogOpensWhenItsAreasHaveLoaded() {
    QFETCH(bool, areasAnswer);
    _answer = [areasAnswer](const CannedCall&) {
      if (!areasAnswer) return CannedHttpRequest::Outcome(NetError{1004, "Connection timed out!"});
      return CannedHttpRequest::Outcome(
          envelope(Json::parse(R"({"Texas":["Austin","Dallas"],"Ohio":["Columbus"]})")));
    };
    bind();
    HomePageController& controller = InitialBinding::homePageController();
    ChangeProxyViewModel& change = *controller.changeProxyViewModel();
    ProxyModel proxy;
    proxy.index = 4;
    proxy.name = "edited";
    proxy.zone = "isp";
    proxy.country = "US";
    proxy.state = "Texas";
    proxy.city = "Dallas";
    proxy.ip_type = 2;
    proxy.session_time = 45;
    proxy.port = 12023;
    proxy.multiply = 10;
    change.initChangeResource(controller, proxy);
    QCOMPARE(formValue(_sent.last().params, "cache_key"), QStringLiteral("US"));
    QCOMPARE(change.portsText(), QStringLiteral("12023 - 12032"));
    QCOMPARE(change.dialogHeight(), ChangeProxyViewModel::kStickyHeight);
    QCOMPARE(change.sessionTimeController(), QStringLiteral("45"));
    QCOMPARE(controller.searchViewModel()->cityController(), QStringLiteral("Dallas"));
    if (!areasAnswer) {
      QTest::qWait(100);
      QVERIFY(!change.showDialog());
      return;
    }
    QTRY_VERIFY(change.showDialog());
    QCOMPARE(controller.searchViewModel()->stateList(), QStringList({"Random", "Texas", "Ohio"}));
    QCOMPARE(controller.searchViewModel()->cityList(), QStringList({"Random", "Austin", "Dallas"}));
  }
};

QTEST_MAIN(TestStartSequence)
#include "tst_start_sequence.moc"
