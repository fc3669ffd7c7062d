// The proxy table's live status in the real window (offscreen) with the real core and provider-sim
// behind it: the status mark after refused and good tunnels made by curl, the rates while a
// download runs, the traffic chart, the "Check" popup against the simulator's exit IP, and the
// extract dialog's formats. Screenshots in English and Chinese go to <build>/screenshots.

#include <QClipboard>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "common/theme.h"
#include "linked_screen_fixture.h"
#include "proxy_clients.h"
#include "support/loopback_ports.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::listViewModel;

namespace {

// A web server on loopback whose one page arrives slowly: 32 KiB every 100 ms for `ticks` ticks.
class TrickleServer : public QObject {
 public:
  explicit TrickleServer(int ticks) : _ticks(ticks) {
    _server.listen(QHostAddress::LocalHost);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) serve(socket);
    });
  }
  quint16 port() const { return _server.serverPort(); }

 private:
  void serve(QTcpSocket* socket) {
    auto* timer = new QTimer(socket);
    auto* sent = new int(0);
    connect(socket, &QObject::destroyed, [sent] { delete sent; });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, timer] {
      if (!socket->readAll().contains("\r\n\r\n") || timer->isActive()) return;
      socket->write(
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
          QByteArray::number(_ticks * kChunk) + "\r\nConnection: close\r\n\r\n");
      timer->start(100);
    });
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
      socket->write(QByteArray(kChunk, 'x'));
      if (++*sent == _ticks) {
        timer->stop();
        socket->disconnectFromHost();
      }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  static constexpr int kChunk = 32 * 1024;
  const int _ticks;
  QTcpServer _server;
};

}  // namespace

class TestLiveStatusScreen : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  int goodRequest(int port) {
    return qor::test::curl(
        {"-x", QStringLiteral("http://127.0.0.1:%1").arg(port), "http://ip.sim/"});
  }

  // A loopback port nothing listens on now.
  static int unusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
  }

  int firstPort(int position) { return proxies()[position].value("port", 0); }
  QQuickItem* mark(int position) { return cell(position, "rowStatusMark"); }
  QString status(int position) {
    QQuickItem* found = mark(position);
    return found ? found->property("status").toString() : QString();
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    // The core's check asks the simulator's echo host.
    qputenv("QOR_CHECK_URL", "http://ip.sim/");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void init() {
    switchLanguage(english());
    clearProxies();
  }

  void theMarkFollowsRefusedAndGoodTunnels() {
    QVERIFY(addProxy("status", "qor", "us", 2, 1) >= 0);
    refreshTable();
    const int port = firstPort(0);
    QTRY_COMPARE(status(0), QStringLiteral("idle"));

    QCOMPARE(goodRequest(port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("working"), 5000);
    for (int i = 0; i < 3; ++i) QVERIFY(!qor::test::pageWithOwnCredentials(port));
    QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("failing"), 5000);
    QCOMPARE(mark(0)->property("color").value<QColor>(), Theme::danger());
    // The last failure is the mark's tooltip, shown while the pointer rests on it.
    const QString failure = mark(0)->property("tooltipText").toString();
    QVERIFY2(failure.startsWith("upstream ") &&
                 failure.endsWith(" refused: 407 Proxy Authentication Required"),
             qPrintable(failure));
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*mark(0)));
    QObject* tooltip = mark(0)->findChild<QObject*>(QStringLiteral("rowStatusTooltip"));
    QVERIFY(tooltip);
    QTRY_VERIFY(tooltip->property("opened").toBool());
    QCOMPARE(tooltip->property("text").toString(), failure);
    shoot("live_status_failing_en.png");
    QTest::mouseMove(qor::test::appWindow(), QPoint(5, 600));

    QCOMPARE(goodRequest(port), 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("working"), 5000);
    QCOMPARE(mark(0)->property("color").value<QColor>(), Theme::positive());
  }

  void ratesMoveWhileTrafficFlowsAndTheChartDrawsThem() {
    QVERIFY(addProxy("download", "qor", "", 1, 1) >= 0);
    QVERIFY(addProxy("quiet", "qor", "", 1, 1) >= 0);
    refreshTable();
    const int port = firstPort(0);
    TrickleServer target(70);
    QProcess download;
    download.start(QStringLiteral("curl"),
                   {"-s", "-o", "/dev/null", "--max-time", "30", "--socks5-hostname",
                    QStringLiteral("127.0.0.1:%1").arg(port),
                    QStringLiteral("http://127.0.0.1:%1/big").arg(target.port())});
    // 32 KiB each 100 ms: some hundred KB/s once a whole period of it has been read.
    QTRY_VERIFY_WITH_TIMEOUT(cellText(0, "rowDownRate").endsWith(QStringLiteral(" KB/s")), 8000);
    QCOMPARE(cellText(1, "rowDownRate"), QStringLiteral("↓ 0 B/s"));  // the other proxy is quiet
    shoot("live_status_rates_en.png");

    click(cell(0, "rowRates"));
    QTRY_VERIFY(popupOpen("trafficChartView"));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(*_app, "chartDown")->property("text").toString() !=
                                 QStringLiteral("Download  0 B/s"),
                             5000);
    QTest::qWait(2 * ProxyStatsViewModel::kPeriodMs + 200);  // a few points on the line
    QVERIFY(listViewModel().stats()->chartMaxKb() >= 1);
    shoot("traffic_chart_en.png");
    switchLanguage(chinese());
    QTRY_VERIFY(findItem(*_app, "chartDown")
                    ->property("text")
                    .toString()
                    .startsWith(QString::fromUtf8("下載")));
    shoot("traffic_chart_zh.png");
    click(findItem(*_app, "chartClose"));
    QTRY_VERIFY(!popupOpen("trafficChartView"));
    shoot("live_status_rates_zh.png");

    // The page is served from this thread's event loop: wait without blocking it.
    QTRY_VERIFY_WITH_TIMEOUT(download.state() == QProcess::NotRunning, 30000);
    QCOMPARE(download.exitCode(), 0);
    // Once the download is over, the rate falls back to nothing.
    QTRY_COMPARE_WITH_TIMEOUT(cellText(0, "rowDownRate"), QStringLiteral("↓ 0 B/s"), 6000);
  }

  // Nothing is read while the window is hidden (in the tray) or minimised.
  void statsAreReadOnlyWhileTheTableShows() {
    ProxyStatsViewModel& stats = *listViewModel().stats();
    QTRY_VERIFY(stats.active());
    qor::test::appWindow()->hide();
    QTRY_VERIFY(!stats.active());
    qor::test::appWindow()->show();
    QTRY_VERIFY(stats.active());
    qor::test::appWindow()->showMinimized();
    QTRY_VERIFY(!stats.active());
    qor::test::appWindow()->showNormal();
    QTRY_VERIFY(stats.active());
    QTRY_VERIFY_WITH_TIMEOUT(qor::test::appWindow()->isExposed(), 5000);
  }

  // Ten proxies of 1000 ports: the stats the table reads hold one entry per proxy, polls change
  // rows in place (never a reset), and a proxy a script adds shows within a poll or two although
  // nothing asks for the list (no window activation, no user action).
  void manyPortsCostOneEntryPerProxyAndAScriptsProxyShows() {
    const qor::test_support::AutoPortRangeLock autoPorts;
    for (int i = 0; i < 10; ++i) {
      QVERIFY(addProxy(QStringLiteral("bulk %1").arg(i), "qor", "", 1, 1000) >= 0);
    }
    refreshTable();
    QSignalSpy resets(listViewModel().rows(), &QAbstractItemModel::modelReset);

    std::optional<Json> read;
    InitialBinding::requestRepository().getProxyStatsRequest(
        [](int, const QString&) {}, [&read](const Json& payload) { read = payload; });
    QTRY_VERIFY(read.has_value());
    QCOMPARE(int((*read)["proxies"].size()), 10);
    for (const Json& entry : (*read)["proxies"]) QVERIFY(!entry.contains("ports"));
    QVERIFY2(read->dump().size() < 8192, read->dump().substr(0, 200).c_str());

    QVERIFY(addProxy("by script", "qor", "", 1, 5) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(listViewModel().rows()->rowCount(), 11,
                              3 * ProxyStatsViewModel::kPeriodMs);
    QCOMPARE(rowNames().last(), QStringLiteral("by script"));
    QTest::qWait(2 * ProxyStatsViewModel::kPeriodMs);
    QCOMPARE(resets.count(), 0);
  }

  void checkShowsTheExitIpTheUpstreamGives() {
    QVERIFY(addProxy("sticky", "qor", "us", 2, 1) >= 0);
    refreshTable();
    const int port = firstPort(0);
    click(cell(0, "rowCheck"));
    QTRY_VERIFY(popupOpen("proxyCheckView"));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(*_app, "checkIp")->isVisible(), 10000);
    const QString shown = findItem(*_app, "checkIp")->property("text").toString();
    // The sticky session keeps its exit IP: a request of our own sees the same one.
    const Json echo = echoThrough(port);
    QVERIFY(echo.is_object());
    QCOMPARE(shown, QString::fromStdString(echo.value("ip", "")));
    QCOMPARE(findItem(*_app, "checkLocation")->property("text").toString(), QStringLiteral("us"));
    QVERIFY(findItem(*_app, "checkLatency")->property("text").toString().endsWith(" ms"));
    shoot("check_popup_en.png");
    click(findItem(*_app, "checkClose"));
    QTRY_VERIFY(!popupOpen("proxyCheckView"));

    // After "Switch IP" the check shows a new exit IP.
    click(cell(0, "rowSwitchIp"));
    QTest::qWait(300);
    click(cell(0, "rowCheck"));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(*_app, "checkIp")->isVisible(), 10000);
    QVERIFY(findItem(*_app, "checkIp")->property("text").toString() != shown);
    switchLanguage(chinese());
    shoot("check_popup_zh.png");
    click(findItem(*_app, "checkClose"));
    QTRY_VERIFY(!popupOpen("proxyCheckView"));
  }

  void aFailedCheckSaysWhy() {
    // A proxy whose upstream is not there.
    const Json config = {
        {"name", "nowhere"}, {"zone", "qor"},
        {"ip_type", 1},      {"port", 0},
        {"multiply", 1},     {"proxy_url", "127.0.0.1:" + std::to_string(unusedPort())}};
    QVERIFY(api("/addProxy", {{"config", QString::fromStdString(config.dump())}}));
    refreshTable();
    click(cell(0, "rowCheck"));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(*_app, "checkError")->isVisible(), 15000);
    QVERIFY(
        findItem(*_app, "checkError")->property("text").toString().contains("Connection refused"));
    QVERIFY(!findItem(*_app, "checkIp")->isVisible());
    shoot("check_popup_failed_en.png");
    click(findItem(*_app, "checkClose"));
    QTRY_VERIFY(!popupOpen("proxyCheckView"));
  }

  void extractOffersEveryFormat() {
    QVERIFY(addProxy("three", "qor", "", 1, 3) >= 0);
    refreshTable();
    const QString p = QString::number(firstPort(0));
    const QString q = QString::number(firstPort(0) + 1);
    const QString r = QString::number(firstPort(0) + 2);
    const QStringList expected = {
        QStringLiteral("127.0.0.1:%1\n127.0.0.1:%2\n127.0.0.1:%3\n").arg(p, q, r),
        QStringLiteral("socks5://127.0.0.1:%1\nsocks5://127.0.0.1:%2\nsocks5://127.0.0.1:%3\n")
            .arg(p, q, r),
        QStringLiteral("http://127.0.0.1:%1\nhttp://127.0.0.1:%2\nhttp://127.0.0.1:%3\n")
            .arg(p, q, r),
        QStringLiteral("host,port\n127.0.0.1,%1\n127.0.0.1,%2\n127.0.0.1,%3\n").arg(p, q, r),
        QStringLiteral(
            "[\n  {\"host\":\"127.0.0.1\",\"port\":%1},\n  {\"host\":\"127.0.0.1\",\"port\":%2},\n"
            "  {\"host\":\"127.0.0.1\",\"port\":%3}\n]\n")
            .arg(p, q, r)};
    click(cell(0, "rowExtract"));
    QTRY_VERIFY(popupOpen("extractResultView"));
    // The link itself is unchanged; host:port lines come first.
    QVERIFY(
        findItem(*_app, "extractLink")->property("text").toString().contains("/extract?index="));
    QCOMPARE(findItem(*_app, "exportText")->property("text").toString(), expected[0]);
    for (int format = 0; format < expected.size(); ++format) {
      click(findItem(*_app, "exportFormat" + QString::number(format)));
      QTRY_COMPARE(findItem(*_app, "exportText")->property("text").toString(), expected[format]);
    }
    const Json parsed = Json::parse(expected[4].toStdString(), nullptr, false);
    QVERIFY(parsed.is_array() && parsed.size() == 3);
    click(findItem(*_app, "exportCopyAll"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected[4]);
    QCOMPARE(shownToast(), QStringLiteral("Copy success!"));
    click(findItem(*_app, "exportFormat1"));
    shoot("extract_formats_en.png");
    switchLanguage(chinese());
    shoot("extract_formats_zh.png");
    click(findItem(*_app, "extractClose"));
    QTRY_VERIFY(!popupOpen("extractResultView"));
  }
};

QTEST_MAIN(TestLiveStatusScreen)
#include "tst_live_status_screen.moc"
