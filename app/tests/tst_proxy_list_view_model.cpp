// The proxy list view model against the real core (build/bin/qor-core, skipped when it is not
// built), started on a free loopback port with four stored proxies. A relay in front of the core
// keeps the octets the App sends. Covered: the retry timer and its once-only rule, the request
// each operation sends and what the core holds afterwards, the selection rules, the extract link
// and the reset.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <csignal>
#include <functional>

#include "child_programs.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/install_api_secret.h"
#include "http/request_repository.h"
#include "view_model/proxy_list_view_model.h"

using namespace qor::app;

namespace {

// `count` ports ten apart, free on every interface, below the range the system hands out to
// outgoing connections, so that no connection of the test can take one before the core binds it.
QList<quint16> freePorts(int count) {
  QList<quint16> ports;
  std::vector<std::unique_ptr<QTcpServer>> probes;
  quint16 candidate = 20000 + QRandomGenerator::global()->bounded(10000);
  for (int tries = 0; ports.size() < count && tries < 2000; ++tries, candidate += 10) {
    auto probe = std::make_unique<QTcpServer>();
    if (!probe->listen(QHostAddress::Any, candidate)) continue;
    ports.append(candidate);
    probes.push_back(std::move(probe));
  }
  return ports;
}

// Passes every connection through to the core and keeps what the App sent, octet for octet.
class WireRecorder : public QObject {
 public:
  explicit WireRecorder(quint16 targetPort) : _targetPort(targetPort) {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* client = _server.nextPendingConnection()) relay(client);
    });
  }

  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  quint16 port() const { return _server.serverPort(); }

  // The request targets of every request line sent so far, as sent (still percent-encoded).
  QList<QByteArray> targets() const {
    QList<QByteArray> found;
    for (const QByteArray& line : _sent.split('\n')) {
      if (!line.startsWith("GET ")) continue;
      const QList<QByteArray> parts = line.trimmed().split(' ');
      if (parts.size() == 3) found.append(parts[1]);
    }
    return found;
  }
  QList<QByteArray> targetsStartingWith(const QByteArray& path) const {
    QList<QByteArray> found;
    for (const QByteArray& target : targets()) {
      if (target.startsWith(path)) found.append(target);
    }
    return found;
  }

 private:
  // A core that is not up closes the App's connection, as the core's own port would refuse it.
  void relay(QTcpSocket* client) {
    auto* core = new QTcpSocket(client);
    connect(client, &QTcpSocket::readyRead, core, [this, client, core] {
      const QByteArray bytes = client->readAll();
      _sent += bytes;
      core->write(bytes);
    });
    connect(core, &QTcpSocket::readyRead, client,
            [client, core] { client->write(core->readAll()); });
    connect(core, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    connect(core, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    core->connectToHost(QHostAddress::LocalHost, _targetPort);
  }

  quint16 _targetPort;
  QTcpServer _server;
  QByteArray _sent;
};

struct StoredProxy {
  int index;
  const char* name;
  int ipType;
  int multiply;
};

// Stored before the core starts, in this order.
const StoredProxy kStored[] = {
    {10, "office", 2, 1}, {11, "home", 1, 1}, {22, "lab", 2, 2}, {30, "spare", 1, 1}};
const QStringList kStoredNames = {"office", "home", "lab", "spare"};

QStringList namesOf(const std::vector<ProxyModel>& proxies) {
  QStringList names;
  for (const ProxyModel& proxy : proxies) names.append(proxy.name);
  return names;
}

QList<int> indexesOf(const std::vector<ProxyModel>& proxies) {
  QList<int> indexes;
  for (const ProxyModel& proxy : proxies) indexes.append(proxy.index);
  return indexes;
}

QList<int> tickedIndexesOf(const std::vector<ProxyModel>& proxies) {
  QList<int> indexes;
  for (const ProxyModel& proxy : proxies) {
    if (proxy.isSelected) indexes.append(proxy.index);
  }
  return indexes;
}

QString decoded(const QByteArray& target) { return QUrl::fromPercentEncoding(target); }

struct Toast {
  LoadingOverlay::ToastKind kind;
  QString text;  // "{lab ports}" stands for the ports of the stored proxy "lab"
};

}  // namespace

class ProxyListViewModelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> _dir;
  QString _secret;  // the install's, made in _dir before the core starts there
  quint16 _apiPort = 0;
  QList<quint16> _ports;  // first port of each stored proxy
  std::unique_ptr<WireRecorder> _wire;
  qor::test::ChildProcess _core;
  std::unique_ptr<ProxyListViewModel> _viewModel;
  QNetworkAccessManager _network;

  ProxyListViewModel& viewModel() { return *_viewModel; }
  LoadingOverlay& overlay() { return InitialBinding::loadingOverlay(); }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_wire->port()); }

  void writeProxyFile() {
    Json proxies = Json::array();
    for (int i = 0; i < 4; ++i) {
      const StoredProxy& stored = kStored[i];
      proxies.push_back(Json{{"index", stored.index},
                             {"name", stored.name},
                             {"zone", "qor"},
                             {"country", "US"},
                             {"state", ""},
                             {"city", ""},
                             {"asn", ""},
                             {"session", 0},
                             {"session_time", stored.ipType == 2 ? 10 : 0},
                             {"ip_type", stored.ipType},
                             {"port", _ports[i]},
                             {"multiply", stored.multiply},
                             {"username", ""},
                             {"password", ""},
                             {"proxy_url", "127.0.0.1:14950"},
                             {"proxy_server_region", "us"},
                             {"open_ports", nullptr}});
    }
    const Json config{{"proxy_url", "127.0.0.1:4950"},
                      {"proxy_service_type", "http"},
                      {"proxy_name", "TcpProxy"},
                      {"contact", {{"proxies", proxies}}}};
    QVERIFY(QDir(_dir->path()).mkpath("config/user1"));
    QFile file(_dir->filePath("config/user1/proxy.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(config.dump()));
  }

  bool coreAnswers() {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, _apiPort);
    return probe.waitForConnected(200);
  }

  void startCore() {
    const QString output = _dir->filePath(QStringLiteral("core.out"));
    QVERIFY2(
        _core.Start(qor::test::launchIn(_dir->path(), qor::test::binDir() + "/qor-core",
                                        {"user1", "pass-1", QString::number(_apiPort)}, output)),
        _core.Problem().c_str());
    QTRY_VERIFY_WITH_TIMEOUT(coreAnswers() || _core.HasExited(), 10000);
    QFile outputFile(output);
    QVERIFY2(!_core.HasExited(),
             outputFile.open(QIODevice::ReadOnly) ? outputFile.readAll().constData() : "");
  }

  void stopCore() {
    _core.Signal(SIGKILL);
    _core.Wait(std::chrono::seconds(5));
  }

  // One GET straight to the core (past the relay); the answer's body.
  QByteArray coreGet(const QString& pathAndQuery) {
    return fetch(QStringLiteral("http://127.0.0.1:%1").arg(_apiPort) + pathAndQuery);
  }

  QByteArray fetch(const QString& url) {
    QNetworkReply* reply = _network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(5000);
    reply->deleteLater();
    return reply->readAll();
  }

  QStringList coreNames() {
    const Json answer = Json::parse(coreGet("/getProxyDetailList").toStdString(), nullptr, false);
    QStringList names;
    if (!answer.is_object() || !answer["data"]["contact"]["proxies"].is_array()) return names;
    for (const Json& proxy : answer["data"]["contact"]["proxies"]) {
      names.append(QString::fromStdString(proxy.value("name", "")));
    }
    return names;
  }

  // The core up and the list filled from it.
  void loadList() {
    startCore();
    if (QTest::currentTestFailed()) return;
    viewModel().getProxyDetailList();
    QTRY_COMPARE(namesOf(viewModel().proxyList()), kStoredNames);
  }

  void tick(const QList<int>& rows) {
    for (const int row : rows) viewModel().toggleSelectedAt(row);
  }

 private slots:
  void initTestCase() {
    if (!QFile::exists(qor::test::binDir() + "/qor-core")) QSKIP("qor-core is not built");
    QStandardPaths::setTestModeEnabled(true);
  }

  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    _ports = freePorts(5);
    QCOMPARE(_ports.size(), 5);
    _apiPort = _ports.takeLast();
    writeProxyFile();
    _wire = std::make_unique<WireRecorder>(_apiPort);
    QVERIFY(_wire->listen());
    InitialBinding::dependencies();
    _secret = installApiSecret(_dir->path());
    QCOMPARE(_secret.size(), 64);
    InitialBinding::requestRepository().initConfig(QStringLiteral("127.0.0.1"), _wire->port(),
                                                   _secret);
    _viewModel = std::make_unique<ProxyListViewModel>();
  }

  void cleanup() {
    _viewModel.reset();
    stopCore();
    _wire.reset();
    InitialBinding::release();
  }

  // Start-up polls until the core answers; once the timer has run, a failed refresh does not
  // start it again until the reset.
  void retryTimerPollsUntilTheCoreAnswersOnce() {
    viewModel().getProxyDetailList();
    QTRY_VERIFY(viewModel().timerRunning());
    QVERIFY(viewModel().isTimerStarted());
    // The polls go on, quietly.
    QTRY_VERIFY_WITH_TIMEOUT(_wire->targetsStartingWith("/getProxyDetailList").size() >= 2, 5000);
    QVERIFY(!overlay().toastVisible());
    QVERIFY(viewModel().proxyList().empty());

    startCore();
    QTRY_COMPARE(namesOf(viewModel().proxyList()), kStoredNames);
    QVERIFY(!viewModel().timerRunning());
    QVERIFY(viewModel().isTimerStarted());
    QCOMPARE(viewModel().proxyList()[2].country.value_or(QString()), QStringLiteral("US"));
    QCOMPARE(viewModel().proxyList()[2].port, int(_ports[2]));
    QCOMPARE(viewModel().proxyList()[2].multiply, 2);

    // Core gone after the first answer: the refresh fails silently and nothing polls.
    stopCore();
    viewModel().getProxyDetailList(true);
    QVERIFY(overlay().loading());
    QTRY_VERIFY(!overlay().loading());
    QVERIFY(!viewModel().timerRunning());
    QVERIFY(!overlay().toastVisible());
    QCOMPARE(namesOf(viewModel().proxyList()), kStoredNames);

    // After a sign-out the next start polls again.
    viewModel().resetVariables();
    QVERIFY(!viewModel().isTimerStarted());
    QVERIFY(viewModel().proxyList().empty());
    viewModel().getProxyDetailList();
    QTRY_VERIFY(viewModel().timerRunning());
  }

  // Each operation's request as the core receives it, the core's proxies afterwards, the
  // selection left and the toast shown.
  void operationsReachTheCore_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < static_cast<int>(operationCases().size()); ++row) {
      QTest::newRow(operationCases()[row].name) << row;
    }
  }

  void operationsReachTheCore() {
    QFETCH(int, row);
    const OperationCase& testCase = operationCases()[row];
    loadList();
    if (QTest::currentTestFailed()) return;

    testCase.act(*this);
    QTRY_VERIFY(!_wire->targetsStartingWith(testCase.path).isEmpty());
    const QList<QByteArray> sent = _wire->targetsStartingWith(testCase.path);
    QCOMPARE(sent.size(), 1);
    // Every request of the App carries the secret, last.
    const QByteArray secretParameter = "token=" + _secret.toLatin1();
    for (const QByteArray& target : _wire->targets())
      QVERIFY2(target.endsWith(secretParameter), target);
    const QByteArray withoutSecret = sent[0].chopped(secretParameter.size() + 1);
    if (!testCase.rawTarget.isEmpty()) QCOMPARE(withoutSecret, testCase.rawTarget);
    QCOMPARE(decoded(withoutSecret), testCase.target);

    if (testCase.toast) {
      QTRY_VERIFY(overlay().toastVisible());
      QCOMPARE(overlay().toastKind(), testCase.toast->kind);
      const QString labPorts = QStringLiteral("%1 - %2").arg(_ports[2]).arg(_ports[2] + 1);
      QCOMPARE(overlay().toastText(),
               QString(testCase.toast->text).replace(QStringLiteral("{lab ports}"), labPorts));
    }
    // A success refreshes the list from the core; a failure leaves it as it was.
    const bool failed = testCase.toast && testCase.toast->kind == LoadingOverlay::ToastKind::Error;
    QTRY_COMPARE(namesOf(viewModel().proxyList()), failed ? kStoredNames : testCase.coreNames);
    QTRY_VERIFY(!overlay().loading());
    QCOMPARE(coreNames(), testCase.coreNames);
    QCOMPARE(indexesOf(viewModel().selectedProxyList()), testCase.selectedAfter);
    QCOMPARE(viewModel().isSelectAll(), false);
    if (!testCase.toast) QVERIFY(!overlay().toastVisible());
    if (testCase.check) testCase.check(*this);
  }

  // Ticking rows one at a time: the selection in ticking order, each row's own tick, and the
  // select-all state.
  void selectionFollowsTheTicks_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("every row ticked one by one")
        << QList<int>{0, 1, 2, 3} << QList<int>{10, 11, 22, 30} << true;
    QTest::newRow("one of them unticked again")
        << QList<int>{0, 1, 2, 3, 1} << QList<int>{10, 22, 30} << false;
    QTest::newRow("ticking order kept") << QList<int>{3, 0} << QList<int>{30, 10} << false;
    QTest::newRow("ticked and unticked") << QList<int>{2, 2} << QList<int>{} << false;
  }

  void selectionFollowsTheTicks() {
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, selected);
    QFETCH(bool, selectAll);
    loadList();
    if (QTest::currentTestFailed()) return;
    QSignalSpy listChanges(&viewModel(), &ProxyListViewModel::proxyListChanged);

    tick(rows);
    QCOMPARE(listChanges.size(), rows.size());
    QCOMPARE(indexesOf(viewModel().selectedProxyList()), selected);
    QList<int> ticked = selected;
    std::sort(ticked.begin(), ticked.end());
    QCOMPARE(tickedIndexesOf(viewModel().proxyList()), ticked);
    QCOMPARE(viewModel().isSelectAll(), selectAll);
  }

  // Select all and select none tick and untick in the list only; reset empties everything but
  // the extract link.
  void selectAllNoneAndReset() {
    loadList();
    if (QTest::currentTestFailed()) return;
    tick({1});

    viewModel().setIsSelectAll(true);
    viewModel().addAllProxies();
    QCOMPARE(tickedIndexesOf(viewModel().proxyList()), (QList<int>{10, 11, 22, 30}));
    QCOMPARE(indexesOf(viewModel().selectedProxyList()), (QList<int>{10, 11, 22, 30}));

    viewModel().setIsSelectAll(false);
    viewModel().deleteAllProxies();
    QVERIFY(tickedIndexesOf(viewModel().proxyList()).isEmpty());
    QVERIFY(viewModel().selectedProxyList().empty());
    QCOMPARE(namesOf(viewModel().proxyList()), kStoredNames);
    QVERIFY(_wire->targetsStartingWith("/deleteProxy").isEmpty());

    tick({0, 1, 2, 3});
    viewModel().extract(30);
    const QString link = viewModel().extractLinkController();
    viewModel().resetVariables();
    QVERIFY(viewModel().proxyList().empty());
    QVERIFY(viewModel().selectedProxyList().empty());
    QVERIFY(!viewModel().isSelectAll());
    QVERIFY(!viewModel().timerRunning());
    QCOMPARE(viewModel().extractLinkController(), link);
  }

  // A refresh keeps the ticks of proxies still listed and drops the others from the selection,
  // so a batch delete deletes exactly the rows shown ticked; an empty answer empties both.
  void refreshKeepsTicksOfListedProxiesOnly() {
    loadList();
    if (QTest::currentTestFailed()) return;
    tick({0, 1});

    viewModel().deleteProxy({11});
    QTRY_COMPARE(namesOf(viewModel().proxyList()), (QStringList{"office", "lab", "spare"}));
    QCOMPARE(indexesOf(viewModel().selectedProxyList()), QList<int>{10});
    QCOMPARE(tickedIndexesOf(viewModel().proxyList()), QList<int>{10});
    QVERIFY(!viewModel().isSelectAll());

    coreGet("/manualChange?config=" +
            QString::fromLatin1(QUrl::toPercentEncoding(R"({"contact":{"proxies":[]}})")));
    viewModel().getProxyDetailList();
    QTRY_VERIFY(viewModel().proxyList().empty());
    QVERIFY(viewModel().selectedProxyList().empty());
  }

  // The link of the extract dialog names the proxy on the control API; opening it lists the
  // proxy's local address. Nothing is sent to open the dialog.
  void extractOpensTheDialogWithTheLink() {
    loadList();
    if (QTest::currentTestFailed()) return;
    const int sentBefore = _wire->targets().size();
    QSignalSpy dialogOpened(&viewModel(), &ProxyListViewModel::showExtractResultChanged);

    viewModel().extract(10);
    QCOMPARE(viewModel().extractLinkController(), baseUrl() + "/extract?index=10&token=" + _secret);
    QVERIFY(viewModel().showExtractResult());
    QCOMPARE(dialogOpened.size(), 1);
    QCOMPARE(_wire->targets().size(), sentBefore);

    const QByteArray expected = QStringLiteral("127.0.0.1:%1\n").arg(_ports[0]).toLatin1();
    QTRY_COMPARE(fetch(viewModel().extractLinkController()), expected);
  }

 private:
  struct OperationCase {
    const char* name;
    std::function<void(ProxyListViewModelTest&)> act;
    QByteArray path;
    QByteArray rawTarget;  // when the exact octets matter
    QString target;        // percent-decoded
    QStringList coreNames;
    QList<int> selectedAfter;
    std::optional<Toast> toast;
    std::function<void(ProxyListViewModelTest&)> check;
  };

  static const std::vector<OperationCase>& operationCases() {
    using Kind = LoadingOverlay::ToastKind;
    static const std::vector<OperationCase> cases = {
        {"delete one",
         [](ProxyListViewModelTest& t) { t.viewModel().deleteProxy({11}); },
         "/deleteProxy",
         "/deleteProxy?index=%5B11%5D",
         "/deleteProxy?index=[11]",
         {"office", "lab", "spare"},
         {},
         std::nullopt,
         {}},
        {"batch delete of the ticked rows",
         [](ProxyListViewModelTest& t) {
           t.tick({0, 1, 2});
           t.viewModel().batchDeleteProxy();
         },
         "/deleteProxy",
         "/deleteProxy?index=%5B10%2C%2011%2C%2022%5D",
         "/deleteProxy?index=[10, 11, 22]",
         {"spare"},
         {},
         std::nullopt,
         {}},
        {"batch delete that fails keeps the selection",
         [](ProxyListViewModelTest& t) {
           t.coreGet("/deleteProxy?index=%5B11%5D");
           t.tick({1, 3});
           t.viewModel().batchDeleteProxy();
         },
         "/deleteProxy",
         "/deleteProxy?index=%5B11%2C%2030%5D",
         "/deleteProxy?index=[11, 30]",
         {"office", "lab", "spare"},
         {11, 30},
         Toast{Kind::Error, "index not exist"},
         {}},
        {"duplicate",
         [](ProxyListViewModelTest& t) { t.viewModel().copyCreateProxyAt(2); },
         "/addProxy",
         {},
         "/addProxy?config={\"name\":\"lab\",\"zone\":\"qor\",\"country\":\"US\",\"state\":\"\","
         "\"city\":\"\",\"asn\":\"\",\"proxy_url\":\"127.0.0.1:14950\","
         "\"proxy_server_region\":\"us\",\"session_time\":10,\"ip_type\":2,\"multiply\":2,"
         "\"open_ports\":null}",
         {"office", "home", "lab", "spare", "lab"},
         {},
         std::nullopt,
         [](ProxyListViewModelTest& t) {
           const ProxyModel& original = t.viewModel().proxyList()[2];
           const ProxyModel& copy = t.viewModel().proxyList()[4];
           QVERIFY(copy.index != original.index);
           QVERIFY(copy.port != original.port);
           QCOMPARE(copy.multiply, original.multiply);
           QCOMPARE(copy.session_time, original.session_time);
         }},
        {"switch IP",
         [](ProxyListViewModelTest& t) { t.viewModel().changeSession(22); },
         "/changeSession",
         "/changeSession?index=22",
         "/changeSession?index=22",
         kStoredNames,
         {},
         Toast{Kind::Success, "New exit IP for ports {lab ports}"},
         {}},
        {"switch IP the core refuses",
         [](ProxyListViewModelTest& t) { t.viewModel().changeSession(0); },
         "/changeSession",
         "/changeSession?index=0",
         "/changeSession?index=0",
         kStoredNames,
         {},
         Toast{Kind::Error, "index error"},
         {}},
    };
    return cases;
  }
};

QTEST_MAIN(ProxyListViewModelTest)
#include "tst_proxy_list_view_model.moc"
