// Sign-in, the personal centre's actions and sign-out against provider-sim on loopback, with a
// channel host that runs the real proxy core (qor-core) on "start" and ends it on "close".
#include <csignal>

#include <QDesktopServices>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/macro.h"
#include "common/method_channel.h"
#include "http/install_api_secret.h"
#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "loopback_port.h"
#include "provider_sim_process.h"
#include "recording_http_request.h"
#include "storage/local_storage.h"

using namespace qor::app;
using qor::test::ProviderSimProcess;

namespace {

// The two service paths the tests look up in the recorded requests. kLogout also makes bind() note
// whether a sign-in record was still stored at that moment.
const QString kLogin = QStringLiteral("/api/login");
const QString kLogout = QStringLiteral("/api/logout");

}  // namespace

class TestLogin : public QObject {
  Q_OBJECT

 public slots:
  // Stands in for the browser.
  void openUrl(const QUrl& url) { _opened.append(url.toString()); }

 private:
  ProviderSimProcess _sim;
  std::unique_ptr<ProviderSimProcess> _balanceSim;  // accounts with chosen balances
  qor::test::DemoAccount _demo;
  RecordingHttpRequest* _http = nullptr;
  QStringList _opened;
  QStringList _channelMethods;
  QVariantMap _startArguments;
  // The channel's host: runs the core for "start" when asked to.
  bool _runCore = false;
  QTemporaryDir _coreDir;
  qor::test::ChildProcess _core;
  // Runs on "close" before the core is asked to end, so a test can capture the App's state at that
  // moment.
  std::function<void()> _onClose;

  void bind(const QString& accountService, const QString& webApi) {
    InitialBinding::dependencies(
        {[this, accountService](LocalStorage& storage) {
           // Requests still go over the network; the wrapper only adds the record of paths and
           // answers that the tests wait on.
           auto http = std::make_unique<RecordingHttpRequest>(
               std::make_unique<NetworkHttpRequest>(storage, accountService),
               [this, &storage](const QString& path) {
                 if (path == kLogout) _storedAtLogout = storage.getLoginModel().has_value();
               });
           // The raw pointer has to be taken here, because returning the unique_ptr hands the
           // object over.
           _http = http.get();
           return http;
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         // As in the product, the App and the core share the working directory and its secret.
         [this] { return installApiSecret(_coreDir.path()); }});
    // The variable belongs to the whole process and outlasts this binding, so both addresses are
    // passed on every bind(). Otherwise a test after the balance rows would still point at the
    // second simulator.
    qputenv("QOR_WEB_API_URL", webApi.toUtf8());
  }
  void bind() { bind(_sim.accountService(), _sim.webApi()); }

  // Signs in with the demo account, the host running the real core, and waits for its API.
  void signInWithTheCore() {
    // Set before signIn(), since "start" arrives while the sign-in runs and onChannelCall() reads
    // the flag then.
    _runCore = true;
    bind();
    signIn(_demo.username, _demo.password);
    // The process is only launched when "start" is answered, so its port can open later than the
    // sign-in ends. A timeout returns from this helper alone, which is why callers check
    // currentTestFailed() afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(qor::test::portAnswers(apiPort()), 10000);
  }

  // Fetched from the bindings on each use, because a reference kept across release() and a second
  // bind() would dangle.
  HomePageController& controller() { return InitialBinding::homePageController(); }
  LoginViewModel& login() { return *controller().loginViewModel(); }
  static LoadingOverlay& overlay() { return InitialBinding::loadingOverlay(); }

  // Signs in from the dialog with these texts and waits until it ends either way.
  void signIn(const QString& account, const QString& password) {
    login().setAccount(account);
    login().setPassword(password);
    controller().loginFromDialog();
    // The dialog closes at once, without waiting for the answer.
    QVERIFY(!login().showLoginView());
    // Counts on the recorder that bind() made, and expects exactly one ended login. Call signIn()
    // once per bind(). Success and refusal both end the wait, so the caller checks which one it
    // was.
    QTRY_VERIFY_WITH_TIMEOUT(_http->countEnded(kLogin, 0) == 1, 10000);
  }

  void onChannelCall(const QString& method, const QVariant& arguments,
                     const qor::MethodChannel::Reply& reply) {
    _channelMethods.append(method);
    if (method == QLatin1String("start")) {
      _startArguments = arguments.toMap();
      if (_runCore) startCore();
      reply(QString());
      return;
    }
    if (_onClose) _onClose();
    _core.Signal(SIGTERM);
  }

  void startCore() {
    _core.Start(qor::test::launchIn(
        _coreDir.path(), qor::test::binDir() + QStringLiteral("/qor-core"),
        {_startArguments["username"].toString(), _startArguments["password"].toString(),
         _startArguments["port"].toString()}));
  }

  // Starts as false in init(), so true shows both that the logout request was seen and that the
  // record still existed then.
  bool _storedAtLogout = false;

 private slots:
  void initTestCase() {
    // A skip in initTestCase() skips the whole test class, so no later function has to check for
    // the simulator.
    if (!ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    // Moves the standard paths to test locations. This has to precede init(), which deletes the
    // preferences file at its default path.
    QStandardPaths::setTestModeEnabled(true);
    const auto demo = qor::test::demoAccount();
    QVERIFY(demo.has_value());
    _demo = *demo;
    QVERIFY(_sim.start());
    QVERIFY(_coreDir.isValid());
    // Qt calls the handler by its slot name, so openUrl() must stay an invokable slot with a QUrl
    // argument.
    QDesktopServices::setUrlHandler("http", this, "openUrl");
    QDesktopServices::setUrlHandler("https", this, "openUrl");
    // Registered once for the whole run. The lambda captures this object, so cleanupTestCase()
    // replaces it with an empty handler.
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler([this](const QString& method, const QVariant& arguments,
                                     const qor::MethodChannel::Reply& reply) {
          onChannelCall(method, arguments, reply);
        });
  }

  void cleanupTestCase() {
    _balanceSim.reset();
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin")).setMethodCallHandler({});
  }

  void init() {
    // Without this a record stored by one test would make the next bind() sign in by itself and
    // add an unexpected login request.
    QFile::remove(PreferencesFile::defaultPath());
    _opened.clear();
    _channelMethods.clear();
    _startArguments.clear();
    _runCore = false;
    _onClose = {};
    _storedAtLogout = false;
  }

  void cleanup() {
    // Let answers on their way reach their receivers before these go.
    QTRY_VERIFY_WITH_TIMEOUT(!_http || _http->ended.size() == _http->sent.size(), 10000);
    InitialBinding::release();
    _http = nullptr;
    _core.Stop();
  }

  void signInStoresTheRecordAndStartsTheCore() {
    bind();
    QVERIFY(login().showLoginView());  // nothing stored: the dialog opens at start
    signIn(_demo.username, _demo.password);
    QVERIFY(login().isLogin());
    QCOMPARE(login().username(), _demo.username);
    // The step from M to G divides by 1000, as the balance rows show with 1500 giving "1.50 G". A
    // balance of 10240 therefore reads "10.24 G".
    QCOMPARE(login().balanceText(), QStringLiteral("10.24 G"));
    const auto stored = InitialBinding::localStorage().getLoginModel();
    QVERIFY(stored.has_value());
    // The stored record must equal the one in memory member for member, since a later start signs
    // in from it.
    QCOMPARE(*stored, login().loginModel());

    QCOMPARE(_channelMethods, QStringList{"start"});
    // The whole map is compared, so an additional or missing key fails too. The port is passed as
    // text and the password in its plain form.
    const QVariantMap expected{{"username", _demo.username},
                               {"password", _demo.password},
                               {"port", QString::number(apiPort())}};
    QCOMPARE(_startArguments, expected);
    // The country list is fetched on the way and kept.
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::localStorage().getAreaList().has_value(), 10000);
  }

  void refusedSignInShowsTheServiceMessage() {
    bind();
    // One character added to the real password makes a login that the service refuses for a known
    // user.
    signIn(_demo.username, _demo.password + "x");
    QCOMPARE(overlay().toastText(), QStringLiteral("wrong user name or password"));
    QCOMPARE(overlay().toastKind(), LoadingOverlay::ToastKind::Error);
    QVERIFY(!login().isLogin());
    QVERIFY(!login().showLoginView());  // closed before the request; the top bar reopens it
    QVERIFY(!InitialBinding::localStorage().getLoginModel().has_value());
    // The core may be started only after a successful sign-in, so the channel must have stayed
    // silent.
    QVERIFY(_channelMethods.isEmpty());
  }

  void emptyFieldsAskWithoutARequest_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no account") << ""
                                << "secret"
                                << "Please enter your login account";
    QTest::newRow("ideographs only") << QString::fromUtf8("用户") << "secret"
                                     << "Please enter your login account";
    QTest::newRow("no password") << "demo"
                                 << ""
                                 << "Please enter your login password";
  }
  void emptyFieldsAskWithoutARequest() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    bind();
    login().setAccount(account);
    login().setPassword(password);
    controller().loginFromDialog();
    QVERIFY(!login().showLoginView());
    QCOMPARE(overlay().toastText(), toast);
    QCOMPARE(overlay().toastKind(), LoadingOverlay::ToastKind::Info);
    QCoreApplication::processEvents();
    QVERIFY(!_http->sentPaths().contains(kLogin));
  }

  void fieldsDropIdeographs_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("mixed") << QString::fromUtf8("de中mo文") << "demo";
    QTest::newRow("range ends") << QString::fromUtf8("一a龥") << "a";
    QTest::newRow("latin, digits, punctuation") << "a.B-9_!@#"
                                                << "a.B-9_!@#";
    QTest::newRow("outside the range") << QString::fromUtf8("〇ア") << QString::fromUtf8("〇ア");
  }
  void fieldsDropIdeographs() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    LoginViewModel model;
    model.setAccount(typed);
    model.setPassword(typed);
    QCOMPARE(model.account(), kept);
    QCOMPARE(model.password(), kept);
  }

  void balanceIsShownInMegabytesOrGigabytes_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("text");
    QTest::newRow("500") << "b500"
                         << "500 M";
    QTest::newRow("1000") << "b1000"
                          << "1000 M";
    QTest::newRow("1001") << "b1001"
                          << "1.00 G";
    QTest::newRow("1500") << "b1500"
                          << "1.50 G";
    QTest::newRow("0") << "b0"
                       << "0 M";
  }
  void balanceIsShownInMegabytesOrGigabytes() {
    QFETCH(QString, username);
    QFETCH(QString, text);
    if (!_balanceSim) {
      _balanceSim = std::make_unique<ProviderSimProcess>();
      QFile file(_coreDir.filePath("accounts.json"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(R"({"accounts":[
        {"username":"b500","password":"p","balance":500},
        {"username":"b1000","password":"p","balance":1000},
        {"username":"b1001","password":"p","balance":1001},
        {"username":"b1500","password":"p","balance":1500},
        {"username":"b0","password":"p"}]})");
      file.close();
      QVERIFY(_balanceSim->start({"--accounts", file.fileName()}));
    }
    bind(_balanceSim->accountService(), _balanceSim->webApi());
    signIn(username, "p");
    QVERIFY(login().isLogin());
    QCOMPARE(login().balanceText(), text);
  }

  void automaticSignInAtStart() {
    // A record stored by an earlier run's sign-in.
    bind();
    signIn(_demo.username, _demo.password);
    const auto stored = InitialBinding::localStorage().getLoginModel();
    QVERIFY(stored.has_value());
    // Requests of the first run must have ended before their receivers are released, as in
    // cleanup().
    QTRY_VERIFY_WITH_TIMEOUT(_http->ended.size() == _http->sent.size(), 10000);
    // Ends the first run but leaves the preferences file, which init() deletes only between tests.
    // That file is what carries the sign-in over to the second bind().
    InitialBinding::release();
    // Drops the "start" of the first run, so the comparison below counts only the automatic
    // sign-in.
    _channelMethods.clear();

    // The next start signs in by itself with the stored name and the decrypted password.
    bind();
    // A stored record keeps the dialog closed, the opposite of the first start without one.
    QVERIFY(!login().showLoginView());
    QCOMPARE(login().account(), _demo.username);
    QCOMPARE(login().password(), _demo.password);
    QTRY_VERIFY_WITH_TIMEOUT(login().isLogin(), 10000);
    QCOMPARE(_channelMethods, QStringList{"start"});
    QCOMPARE(_startArguments["password"].toString(), _demo.password);
  }

  void rechargePromptOpensThePayDesk() {
    bind();
    signIn(_demo.username, _demo.password);
    const QString payDesk = login().loginModel().pay_desk_url.value_or(QString());
    // Guards the comparison below: with an empty address it would not show that the right page was
    // opened.
    QVERIFY(!payDesk.isEmpty());

    login().showRechargeDialog(QStringLiteral("Are you sure you want to recharge."));
    QVERIFY(login().showRecharge());
    QCOMPARE(login().rechargeMessage(), QStringLiteral("Are you sure you want to recharge."));
    login().cancelRecharge();
    QVERIFY(!login().showRecharge());
    // Cancelling closes the prompt without opening anything.
    QVERIFY(_opened.isEmpty());

    login().showRechargeDialog(QStringLiteral("m"));
    login().confirmRecharge();
    QVERIFY(!login().showRecharge());
    QCOMPARE(_opened, QStringList{payDesk});

    // Without a pay desk, "Sure" only closes the prompt.
    LoginModel withoutPayDesk = login().loginModel();
    // The address is present but empty here, so confirmRecharge() must look at the text and not
    // only at whether there is a value.
    withoutPayDesk.pay_desk_url = QString();
    login().setLoginModel(withoutPayDesk);
    login().showRechargeDialog(QStringLiteral("m"));
    login().confirmRecharge();
    QVERIFY(!login().showRecharge());
    // Still the one address from the first confirmation.
    QCOMPARE(_opened.size(), 1);
  }

  // With the real core: the list holds a proxy when "close" reaches the host, and is empty
  // afterwards; the service was told with the session being ended.
  void signOutClosesTheCoreBeforeTheListEmpties() {
    if (!QFile::exists(qor::test::binDir() + "/qor-core")) QSKIP("qor-core is not built");
    signInWithTheCore();
    if (QTest::currentTestFailed()) return;

    ProxyListViewModel& list = *controller().proxyListViewModel();
    bool added = false;
    const Json config = {{"name", "office"},
                         {"zone", "resi"},
                         {"port", 0},
                         {"multiply", 1},
                         {"session_time", 0},
                         {"ip_type", 1},
                         {"proxy_url", _sim.upstream().toStdString()}};
    InitialBinding::requestRepository().addProxyRequest({}, false, config,
                                                        [&](const Json&) { added = true; });
    QTRY_VERIFY_WITH_TIMEOUT(added, 10000);
    list.getProxyDetailList();
    QTRY_COMPARE_WITH_TIMEOUT(list.proxyList().size(), std::size_t(1), 10000);

    std::optional<std::size_t> listAtClose;
    _onClose = [&] { listAtClose = list.proxyList().size(); };
    login().setShowPersonalCenter(true);
    login().logout(&controller());

    QCOMPARE(_channelMethods, QStringList({"start", "close"}));
    QCOMPARE(listAtClose, std::optional<std::size_t>(1));
    QVERIFY(list.proxyList().empty());
    QVERIFY(!login().isLogin());
    QCOMPARE(login().loginModel(), LoginModel());
    QVERIFY(!InitialBinding::localStorage().getLoginModel().has_value());
    QVERIFY(_storedAtLogout);
    QTRY_COMPARE_WITH_TIMEOUT(_http->countEnded(kLogout, 0), 1, 10000);
    const auto logout = std::find_if(_http->ended.begin(), _http->ended.end(),
                                     [](const auto& end) { return end.path == kLogout; });
    QCOMPARE(logout->body.value("code", 0), 1);  // the service knew the session
    QTRY_VERIFY_WITH_TIMEOUT(_core.HasExited(), 10000);
  }

  // With the real core: the account panel's LAN switch goes through the core, shows the secret
  // the core keeps while on, and every control request carries that secret.
  void lanAccessSwitchWorksThroughTheCoreWithItsSecret() {
    if (!QFile::exists(qor::test::binDir() + "/qor-core")) QSKIP("qor-core is not built");
    signInWithTheCore();
    if (QTest::currentTestFailed()) return;
    QFile secretFile(_coreDir.filePath(QStringLiteral("api_secret")));
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    const QString secret = QString::fromLatin1(secretFile.readAll()).trimmed();
    QCOMPARE(secret.size(), 64);

    LanAccessViewModel& lan = *controller().lanAccessViewModel();
    lan.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(
        _http->countEnded(QStringLiteral("/getLanAccess?token=") + secret, 0) == 1, 10000);
    QVERIFY(!lan.enabled());
    QCOMPARE(lan.shownSecret(), QString());

    lan.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(lan.enabled(), 10000);
    QCOMPARE(lan.shownSecret(), secret);
    QFile proxyFile(_coreDir.filePath(QStringLiteral("config/%1/proxy.json").arg(_demo.username)));
    QVERIFY(proxyFile.open(QIODevice::ReadOnly));
    QVERIFY(proxyFile.readAll().contains("\"allowed_clients\""));

    lan.setEnabled(false);
    QTRY_VERIFY_WITH_TIMEOUT(!lan.enabled(), 10000);
    for (const QString& path : _http->sentPaths()) {
      if (!path.startsWith(QStringLiteral("/api/")) &&
          path != QStringLiteral("/get_all_area_all")) {
        QVERIFY2(path.endsWith(QStringLiteral("token=") + secret), qPrintable(path));
      }
    }
  }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
