// The request log panel's view model on canned core answers: tailing that merges entries by id
// (new ones inserted at the top, completed ones updated in place, never a reset), the capacity,
// the filters, the CSV export and its quoting, failures with their cause, the "Record requests"
// setting and when it is sent. The real core and window: host/tests/tst_request_log_screen.

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/canned_http_request.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "request_log_answers.h"
#include "storage/local_storage.h"
#include "view_model/request_log_csv.h"
#include "view_model/request_log_view_model.h"

using namespace qor::app;
using qor::test::Fake;
using qor::test::logAnswer;

namespace {

QList<qint64> ids(const RequestLogModel& rows) {
  QList<qint64> found;
  for (const RequestLogEntry& entry : rows.rows()) found.append(entry.id);
  return found;
}

}  // namespace

class TestRequestLog : public QObject {
  Q_OBJECT

 private:
  QList<CannedCall> _sent;
  // Answers by path prefix ("/getRequestLog", "/setRequestLog"), the last one kept for repeats.
  QHash<QString, QList<CannedHttpRequest::Outcome>> _answers;

  void bind() {
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>([this](const CannedCall& call) {
             _sent.append(call);
             const QString route = call.path.section(QLatin1Char('?'), 0, 0);
             QList<CannedHttpRequest::Outcome>& queue = _answers[route];
             if (queue.isEmpty()) return CannedHttpRequest::Outcome(NetError{-1, "no answer"});
             return queue.size() > 1 ? queue.takeFirst() : queue.first();
           });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QStringLiteral("k3y"); }});
    InitialBinding::requestRepository().initConfig(QStringLiteral("127.0.0.1"), 9123,
                                                   QStringLiteral("k3y"));
  }

  QStringList sentPaths(const QString& route) const {
    QStringList paths;
    for (const CannedCall& call : _sent) {
      if (call.path.startsWith(route)) paths.append(call.path);
    }
    return paths;
  }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() {
    QFile::remove(PreferencesFile::defaultPath());
    _sent.clear();
    _answers.clear();
    bind();
  }
  void cleanup() {
    Translator::instance().setLocale(std::nullopt);
    InitialBinding::release();
  }

  // The first read takes the newest entries; each later one asks only for what changed since
  // the last answer, and its entries are merged by id: a new one inserted at the top, a tunnel
  // that completed updated in place.
  void tailingMergesEntriesById() {
    _answers["/getRequestLog"] = {
        logAnswer(3, {{3, 3, "open", "echo.sim:443", 0, {}, "connect"}, {2, 2}, {1, 1}}),
        logAnswer(5, {{4, 5}, {3, 4, "ok", "echo.sim:443", 200, {}, "connect"}}), logAnswer(5, {})};
    RequestLogViewModel log;
    RequestLogModel& rows = *log.rows();
    log.open(5, QStringLiteral("shop"));
    QVERIFY(log.polling());
    QTRY_COMPARE(ids(rows), (QList<qint64>{3, 2, 1}));
    QCOMPARE(rows.data(rows.index(0), RequestLogModel::ResultKeyRole).toString(), "Live");
    QCOMPARE(rows.data(rows.index(0), RequestLogModel::LiveRole).toBool(), true);

    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    log.refresh();
    QTRY_COMPARE(ids(rows), (QList<qint64>{4, 3, 2, 1}));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(rows.data(rows.index(1), RequestLogModel::ResultKeyRole).toString(), "OK");
    QCOMPARE(rows.data(rows.index(1), RequestLogModel::StatusTextRole).toString(), "200");
    QCOMPARE(removed.count(), 0);

    log.refresh();  // nothing changed: nothing moves
    QTRY_COMPARE(sentPaths("/getRequestLog").size(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(
        sentPaths("/getRequestLog"),
        (QStringList{"/getRequestLog?index=5&token=k3y", "/getRequestLog?index=5&after=3&token=k3y",
                     "/getRequestLog?index=5&after=5&token=k3y"}));
    QCOMPARE(log.entryCount(), 4);

    // Closed, the panel reads nothing and forgets the entries.
    log.close();
    QVERIFY(!log.polling());
    log.refresh();
    QCoreApplication::processEvents();
    QCOMPARE(sentPaths("/getRequestLog").size(), 3);
    QCOMPARE(rows.rowCount(), 0);
  }

  // The core keeps `capacity` entries; a log that started again (a lower change number: the
  // proxy was replaced) is read anew from the start.
  void capacityAndARestartedLog() {
    _answers["/getRequestLog"] = {logAnswer(9, {{9, 9}, {8, 8}, {7, 7}}, true, 3),
                                  logAnswer(10, {{10, 10}}, true, 3), logAnswer(1, {}),
                                  logAnswer(1, {{1, 1}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(ids(*log.rows()), (QList<qint64>{9, 8, 7}));
    log.refresh();
    QTRY_COMPARE(ids(*log.rows()), (QList<qint64>{10, 9, 8}));
    log.refresh();
    QTRY_COMPARE(ids(*log.rows()), (QList<qint64>{1}));
    QCOMPARE(sentPaths("/getRequestLog").mid(2),
             (QStringList{"/getRequestLog?index=5&after=10&token=k3y",
                          "/getRequestLog?index=5&token=k3y"}));
  }

  // An answer that arrives after the panel moved to another proxy is dropped.
  void anAnswerForAnEarlierPanelIsDropped() {
    _answers["/getRequestLog"] = {logAnswer(2, {{2, 2, "ok", "old.sim:80"}}),
                                  logAnswer(1, {{1, 1}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("a"));
    log.open(6, QStringLiteral("b"));
    QTRY_COMPARE(sentPaths("/getRequestLog").size(), 2);
    QTRY_COMPARE(ids(*log.rows()), (QList<qint64>{1}));
    QCoreApplication::processEvents();
    QCOMPARE(ids(*log.rows()), (QList<qint64>{1}));
    QCOMPARE(log.proxyIndex(), 6);
  }

  void filters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("failedOnly");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::newRow("everything") << "" << false << QList<qint64>{5, 4, 3, 2, 1};
    QTest::newRow("a host, any case") << "ECHO.sim" << false << QList<qint64>{4, 3};
    QTest::newRow("a status") << "502" << false << QList<qint64>{2};
    QTest::newRow("a result") << "upstream REFUSED" << false << QList<qint64>{1};
    QTest::newRow("a failure's text") << "407" << false << QList<qint64>{1};
    QTest::newRow("spaces around") << "  ip.sim " << false << QList<qint64>{5, 2};
    QTest::newRow("failed only") << "" << true << QList<qint64>{3, 1};
    QTest::newRow("failed to a host") << "echo" << true << QList<qint64>{3};
    QTest::newRow("nothing matches") << "nowhere" << false << QList<qint64>{};
    QTest::newRow("the path is not searched") << "/secret" << false << QList<qint64>{};
  }
  void filters() {
    QFETCH(QString, text);
    QFETCH(bool, failedOnly);
    QFETCH(QList<qint64>, shown);
    _answers["/getRequestLog"] = {logAnswer(
        5,
        {{5, 5, "ok", "ip.sim:80", 200, {}, "http", "/secret"},
         {4, 4, "open", "echo.sim:443", 0, {}, "socks5"},
         {3, 3, "upstream_unreachable", "echo.sim:443", 0, "dial tcp: connection refused",
          "connect"},
         {2, 2, "ok", "ip.sim:80", 502},
         {1, 1, "upstream_refused", "blocked.sim:80", 407, "upstream refused: 407", "connect"}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(log.entryCount(), 5);
    QSignalSpy reset(log.rows(), &QAbstractItemModel::modelReset);
    log.setFilterText(text);
    log.setFailedOnly(failedOnly);
    QCOMPARE(ids(*log.rows()), shown);
    QCOMPARE(log.shownCount(), shown.size());
    // Back to everything, in order, without a reset.
    log.setFilterText({});
    log.setFailedOnly(false);
    QCOMPARE(ids(*log.rows()), (QList<qint64>{5, 4, 3, 2, 1}));
    QCOMPARE(reset.count(), 0);
  }

  // A failed entry carries its cause in the row, in the current language.
  void failuresShowTheirCause() {
    _answers["/getRequestLog"] = {
        logAnswer(2, {{2, 2, "upstream_unreachable", "echo.sim:443", 0,
                       "dial tcp 127.0.0.1:9: connection refused", "socks5"},
                      {1, 1, "client_handshake", "", 0, "socks5 auth failed", "socks5"}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(log.entryCount(), 2);
    const RequestLogModel& rows = *log.rows();
    const QModelIndex unreachable = rows.index(0);
    QVERIFY(rows.data(unreachable, RequestLogModel::FailedRole).toBool());
    QCOMPARE(rows.data(unreachable, RequestLogModel::ResultKeyRole).toString(),
             "Upstream unreachable");
    QCOMPARE(rows.data(unreachable, RequestLogModel::ErrorRole).toString(),
             "dial tcp 127.0.0.1:9: connection refused");
    QCOMPARE(rows.data(unreachable, RequestLogModel::StatusTextRole).toString(), "–");
    QCOMPARE(rows.data(unreachable, RequestLogModel::ConnectTextRole).toString(), QString());
    QCOMPARE(rows.data(unreachable, RequestLogModel::ProtocolTextRole).toString(), "SOCKS5");
    QCOMPARE(rows.data(rows.index(1), RequestLogModel::ResultKeyRole).toString(),
             "Client handshake failed");
    // The translated result is matched too.
    Translator::instance().setLocale(AppLocale{QStringLiteral("zh"), QStringLiteral("tw")});
    log.setFilterText(Translator::instance().translate(QStringLiteral("Upstream unreachable")));
    QCOMPARE(ids(*log.rows()), (QList<qint64>{2}));
  }

  void rowTexts_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("ms") << qint64(340) << "340 ms";
    QTest::newRow("seconds") << qint64(2540) << "2.5 s";
    QTest::newRow("minutes") << qint64(125'000) << "2 min 5 s";
  }
  void rowTexts() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(RequestLogModel::durationText(ms), text);
  }

  void csvFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "ip.sim:80"
                           << "ip.sim:80";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a comma") << "a,b"
                             << "\"a,b\"";
    QTest::newRow("quotes doubled") << "say \"hi\""
                                    << "\"say \"\"hi\"\"\"";
    QTest::newRow("a line feed") << "two\nlines"
                                 << "\"two\nlines\"";
    QTest::newRow("a carriage return") << "a\rb"
                                       << "\"a\rb\"";
    QTest::newRow("spaces stay bare") << "a b"
                                      << "a b";
  }
  void csvFields() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(csvField(text), field);
  }

  // The rows shown (after the filters) go to the file, a header line first, in UTC times; a
  // toast says where they went.
  void exportWritesTheRowsShown() {
    _answers["/getRequestLog"] = {logAnswer(3, {{3, 3, "ok", "ip.sim:80", 200, {}, "http", "/a,b"},
                                                {2, 2, "upstream_refused", "blocked.sim:80", 407,
                                                 "upstream refused: 407 \"Proxy Auth\"", "connect"},
                                                {1, 1, "ok", "echo.sim:443", 0, {}, "socks5"}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(log.entryCount(), 3);
    log.setFilterText(QStringLiteral("sim:80"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    log.exportCsv(QUrl::fromLocalFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(
        QString::fromUtf8(file.readAll()),
        QStringLiteral(
            "time,port,client,protocol,target,method,path,result,error,status,session,up,down,connect_ms,duration_ms\r\n"
            "2026-12-17T09:33:23.123Z,10000,127.0.0.1:53412,http,ip.sim:80,GET,\"/a,b\",ok,,200,,300,6000,12,340\r\n"
            "2026-12-17T09:33:22.123Z,10000,127.0.0.1:53412,connect,blocked.sim:80,,,upstream_refused,"
            "\"upstream refused: 407 \"\"Proxy Auth\"\"\",407,,200,4000,12,340\r\n"));
    QCOMPARE(InitialBinding::loadingOverlay().toastText(), "Saved to " + path);
    QCOMPARE(InitialBinding::loadingOverlay().toastKind(), LoadingOverlay::ToastKind::Success);
  }

  void anExportThatCannotBeWrittenSaysWhy() {
    _answers["/getRequestLog"] = {logAnswer(1, {{1, 1}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(log.entryCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/log.csv"));
    log.exportCsv(QUrl::fromLocalFile(path));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(InitialBinding::loadingOverlay().toastKind(), LoadingOverlay::ToastKind::Error);
    QVERIFY2(
        InitialBinding::loadingOverlay().toastText().startsWith("Could not save " + path + ": "),
        qPrintable(InitialBinding::loadingOverlay().toastText()));
  }

  // The switch is stored and sent; the view follows the core's answer; a start sends the stored
  // setting with the core's first answer, once.
  void theRecordingSettingIsKeptAndSent() {
    _answers["/setRequestLog"] = {
        Json{{"code", 1}, {"msg", "ok"}, {"data", {{"enabled", false}, {"capacity", 1000}}}}};
    _answers["/getRequestLog"] = {logAnswer(0, {}, false)};
    RequestLogViewModel log;
    QSignalSpy recording(&log, &RequestLogViewModel::recordingChanged);
    QVERIFY(log.recording());  // on by default
    log.setRecording(false);
    QTRY_VERIFY(!log.recording());
    QCOMPARE(sentPaths("/setRequestLog"), QStringList{"/setRequestLog?enabled=0&token=k3y"});
    QVERIFY(!InitialBinding::localStorage().getRecordRequests());
    QCOMPARE(recording.count(), 1);

    // A restart: nothing is sent before the core answers, then the stored setting, once.
    RequestLogViewModel restarted;
    restarted.coreAnswered();
    QCOMPARE(sentPaths("/setRequestLog").size(), 1);
    restarted.sendSettingOnNextAnswer();
    restarted.coreAnswered();
    restarted.coreAnswered();
    QTRY_COMPARE(sentPaths("/setRequestLog").size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(sentPaths("/setRequestLog"), (QStringList{"/setRequestLog?enabled=0&token=k3y",
                                                       "/setRequestLog?enabled=0&token=k3y"}));
    // The panel opens with the stored setting and keeps what the core says.
    restarted.open(5, QStringLiteral("shop"));
    QVERIFY(!restarted.recording());
  }

  // A refusal puts the switch back and the toast says why; the stored wish stays for next time.
  void aRefusedSwitchStaysWhereTheCoreHasIt() {
    _answers["/setRequestLog"] = {
        Json{{"code", -1}, {"msg", "enabled error"}, {"data", Json::object()}}};
    RequestLogViewModel log;
    QSignalSpy recording(&log, &RequestLogViewModel::recordingChanged);
    log.setRecording(false);
    QTRY_COMPARE(recording.count(), 1);
    QVERIFY(log.recording());
    QTRY_COMPARE(InitialBinding::loadingOverlay().toastText(), "enabled error");
  }

  // A read that fails (the proxy is gone) says so in the panel, and is cleared by the next answer.
  void aFailedReadIsShownInThePanel() {
    _answers["/getRequestLog"] = {
        Json{{"code", -1}, {"msg", "index not exist"}, {"data", Json::object()}},
        logAnswer(1, {{1, 1}})};
    RequestLogViewModel log;
    log.open(5, QStringLiteral("shop"));
    QTRY_COMPARE(log.error(), "index not exist");
    QVERIFY(!InitialBinding::loadingOverlay().toastVisible());  // polled: no toast each second
    log.refresh();
    QTRY_COMPARE(log.entryCount(), 1);
    QCOMPARE(log.error(), QString());
  }
};

QTEST_MAIN(TestRequestLog)
#include "tst_request_log.moc"
