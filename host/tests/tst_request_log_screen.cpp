// The request log panel in the real window (offscreen) with the real core and provider-sim behind
// it: a plain-HTTP request by curl and a SOCKS5 tunnel the upstream refuses show up live while the
// panel is open, the "Failed" filter leaves the refusal, the CSV export holds the rows shown, and
// "Record requests" switches the core's recording and is sent again after a sign-in. Screenshots
// in English and Chinese go to <build>/screenshots.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/theme.h"
#include "linked_screen_fixture.h"
#include "proxy_clients.h"
#include "storage/local_storage.h"
#include "support/loopback_ports.h"
#include "view_model/request_log_view_model.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::listViewModel;

class TestRequestLogScreen : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  RequestLogViewModel& log() { return *listViewModel().requestLog(); }
  QQuickItem* logList() { return findItem(*_app, QStringLiteral("requestLogList")); }
  int shownRows() { return logList() ? logList()->property("count").toInt() : -1; }
  QQuickItem* logRow(int position) {
    return findItem(*_app, QStringLiteral("requestLogRow") + QString::number(position));
  }
  QString logText(int position, const QString& name) {
    QQuickItem* found =
        logRow(position) ? qor::test::findItemBelow(logRow(position), name) : nullptr;
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
  }
  QColor logColour(int position, const QString& name) {
    QQuickItem* found =
        logRow(position) ? qor::test::findItemBelow(logRow(position), name) : nullptr;
    return found ? found->property("color").value<QColor>() : QColor();
  }

  // A sticky proxy of one port, away from the automatic allocation (a test beside this one may
  // take those ports while this account is signed out), with its log open; its port, or 0.
  int openTheLogOfANewProxy(const QString& name) {
    if (addProxy(name, "qor", "us", 2, 1, 10, qor::test_support::FreePortRun(1)) < 0) return 0;
    refreshTable();
    QQuickItem* logIcon = cell(0, "rowLog");
    if (!logIcon) return 0;
    click(logIcon);
    if (!QTest::qWaitFor([this] { return popupOpen("requestLogView"); }, 5000)) return 0;
    return proxies()[0].value("port", 0);
  }

  // The CSV the panel writes through its save dialog, as lines of fields (none of ours is quoted);
  // none, with a warning that says why, when it was not written.
  QList<QStringList> exportThroughTheDialog(const QString& path) {
    // Where the user would have gone in the dialog.
    QObject* dialog = popup(QStringLiteral("requestLogSaveDialog"));
    if (!dialog) return {};
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).path()));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
    click(findItem(*_app, QStringLiteral("requestLogExport")));
    if (!QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }, 5000)) {
      qWarning("the save dialog did not open");
      return {};
    }
    QMetaObject::invokeMethod(dialog, "accept");
    const QString toast = shownToast();
    if (toast != QStringLiteral("Saved to ") + path) {
      qWarning("the toast said: %s", qPrintable(toast));
      return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QStringList> lines;
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      lines.append(line.split(QLatin1Char(',')));
    }
    return lines;
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void init() {
    switchLanguage(english());
    clearProxies();
  }

  void thePanelShowsACurlRunLiveFiltersAndExportsIt() {
    const int port = openTheLogOfANewProxy("logged");
    QVERIFY(port > 0);
    QVERIFY(log().polling());
    QCOMPARE(findItem(*_app, "requestLogEmpty")->property("text").toString(),
             QStringLiteral("No requests through this proxy yet"));

    // While the panel is open: a good plain-HTTP request (its query never shows) and a tunnel
    // whose own credentials the upstream refuses.
    QCOMPARE(qor::test::curl({"-x", QStringLiteral("http://127.0.0.1:%1").arg(port),
                              "http://ip.sim/page?key=secret"}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(shownRows(), 1, 5000);
    QVERIFY(!qor::test::pageWithOwnCredentials(port));
    QTRY_COMPARE_WITH_TIMEOUT(shownRows(), 2, 5000);
    // The refusal completes when its tunnel ends; the panel follows without being asked.
    QTRY_COMPARE_WITH_TIMEOUT(logText(0, "logResult"), QStringLiteral("Upstream refused"), 5000);

    QCOMPARE(logText(0, "logProtocol"), QStringLiteral("SOCKS5"));
    QCOMPARE(logText(0, "logTarget"), QStringLiteral("ip.sim:80"));
    QCOMPARE(logColour(0, "logResult"), Theme::danger());
    const QString failure = logText(0, "logError");
    QVERIFY2(failure.endsWith(QStringLiteral("refused: 407 Proxy Authentication Required")),
             qPrintable(failure));
    QCOMPARE(logText(0, "logStatus"), QStringLiteral("407"));
    QCOMPARE(logText(1, "logProtocol"), QStringLiteral("HTTP"));
    QCOMPARE(logText(1, "logTarget"), QStringLiteral("ip.sim:80"));
    QCOMPARE(logText(1, "logRequestLine"), QStringLiteral("GET /page"));
    QCOMPARE(logText(1, "logResult"), QStringLiteral("OK"));
    QCOMPARE(logColour(1, "logResult"), Theme::positive());
    QCOMPARE(logText(1, "logStatus"), QStringLiteral("200"));
    QVERIFY(!logText(1, "logDown").endsWith(QStringLiteral(" 0 B")));
    shoot("request_log_en.png");

    QTemporaryDir dir;
    const QList<QStringList> all = exportThroughTheDialog(dir.filePath("all.csv"));
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].mid(3, 6),
             (QStringList{"protocol", "target", "method", "path", "result", "error"}));
    QCOMPARE(all[1].mid(3, 5), (QStringList{"socks5", "ip.sim:80", "", "", "upstream_refused"}));
    QCOMPARE(all[1][8], failure);
    QCOMPARE(all[2].mid(3, 5), (QStringList{"http", "ip.sim:80", "GET", "/page", "ok"}));
    QCOMPARE(all[2][9], QStringLiteral("200"));

    click(findItem(*_app, "requestLogFailed"));
    QTRY_COMPARE(shownRows(), 1);
    QCOMPARE(logText(0, "logResult"), QStringLiteral("Upstream refused"));
    const QList<QStringList> failed = exportThroughTheDialog(dir.filePath("failed.csv"));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed[1], all[1]);

    switchLanguage(chinese());
    QTRY_COMPARE(logText(0, "logResult"), QString::fromUtf8("上游拒絕"));
    shoot("request_log_failed_zh.png");
    click(findItem(*_app, "requestLogAll"));
    QTRY_COMPARE(shownRows(), 2);
    shoot("request_log_zh.png");

    click(findItem(*_app, "requestLogClose"));
    QTRY_VERIFY(!popupOpen("requestLogView"));
    QVERIFY(!log().polling());
  }

  // Off, the core records nothing and the panel says so; the setting is kept for the next start.
  void recordingCanBeSwitchedOff() {
    const int port = openTheLogOfANewProxy("quiet");
    QVERIFY(port > 0);
    QQuickItem* record = findItem(*_app, "requestLogRecord");
    QVERIFY(record->property("checked").toBool());
    click(record);
    QTRY_VERIFY(!log().recording());
    QVERIFY(!InitialBinding::localStorage().getRecordRequests());
    QVERIFY(findItem(*_app, "requestLogNotice")->isVisible());
    QCOMPARE(findItem(*_app, "requestLogNoticeText")->property("text").toString(),
             QStringLiteral("Recording is off: new requests are not logged."));
    QCOMPARE(
        qor::test::curl({"-x", QStringLiteral("http://127.0.0.1:%1").arg(port), "http://ip.sim/"}),
        0);
    const int index = proxies()[0].value("index", 0);
    const auto read = api("/getRequestLog", {{"index", QString::number(index)}});
    QVERIFY(read);
    QCOMPARE(read->value("enabled", true), false);
    QCOMPARE((*read)["entries"].size(), std::size_t(0));
    shoot("request_log_off_en.png");

    // The setting outlives a sign-out: a script switches the core back on, and the next start
    // sends the stored "off" with the core's first answer.
    QVERIFY(api("/setRequestLog", {{"enabled", "1"}}));
    click(findItem(*_app, "requestLogClose"));
    QTRY_VERIFY(!popupOpen("requestLogView"));
    openAccountMenu();
    click(findItem(*_app, "exitRow"));
    QTRY_VERIFY(!controller().loginViewModel()->isLogin());
    QTRY_VERIFY_WITH_TIMEOUT(!qor::test::portAnswers(apiPort()), 10000);
    click(findItem(*_app, "addNewPort"));  // asks to sign in first
    signInFromTheDialog();
    const auto recordingInTheCore = [this, index] {
      const auto setting = api("/getRequestLog", {{"index", QString::number(index)}});
      return setting ? setting->value("enabled", false) : true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!recordingInTheCore(), 10000);
    refreshTable();
    click(cell(0, "rowLog"));
    QTRY_VERIFY(popupOpen("requestLogView"));
    record = findItem(*_app, "requestLogRecord");
    QTRY_VERIFY(!record->property("checked").toBool());

    click(record);
    QTRY_VERIFY(log().recording());
    QVERIFY(InitialBinding::localStorage().getRecordRequests());
    QVERIFY(!findItem(*_app, "requestLogNotice")->isVisible());
    QCOMPARE(
        qor::test::curl({"-x", QStringLiteral("http://127.0.0.1:%1").arg(port), "http://ip.sim/"}),
        0);
    QTRY_COMPARE_WITH_TIMEOUT(shownRows(), 1, 5000);
    click(findItem(*_app, "requestLogClose"));
    QTRY_VERIFY(!popupOpen("requestLogView"));
  }
};

QTEST_MAIN(TestRequestLogScreen)
#include "tst_request_log_screen.moc"
