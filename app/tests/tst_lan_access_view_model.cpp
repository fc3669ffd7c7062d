// The account panel's LAN switch on canned core answers: what it sends, how it reads the answer,
// and that it shows the secret only while LAN access is on. The real core: tst_login.
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/canned_http_request.h"
#include "http/request_repository.h"
#include "view_model/lan_access_view_model.h"

using namespace qor::app;

class TestLanAccessViewModel : public QObject {
  Q_OBJECT

 private:
  // Shared between the tests and the canned request: the lambda in bind() reads `_answer` when a
  // call is made, so a test can set it after bind() and change it between calls.
  QList<CannedCall> _sent;
  CannedHttpRequest::Outcome _answer;

  void bind() {
    InitialBinding::dependencies(
        {[this](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>([this](const CannedCall& call) {
             _sent.append(call);
             return _answer;
           });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QStringLiteral("k3y"); }});
    InitialBinding::requestRepository().initConfig(QStringLiteral("127.0.0.1"), 9123,
                                                   QStringLiteral("k3y"));
  }

  // Wraps `data` in the envelope of a successful answer; code 1 means success, and the failure
  // test uses -1.
  static Json answerWith(Json data) {
    return Json{{"code", 1}, {"msg", "ok"}, {"data", std::move(data)}};
  }

 private slots:
  // Points the standard paths at separate test locations, so the tests leave the user's own
  // settings alone.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() {
    _sent.clear();
    bind();
  }
  void cleanup() { InitialBinding::release(); }

  // Only a JSON true counts as on. The string "true", a missing field and an answer that is no
  // object all read as off, so the secret stays hidden.
  void readsTheCoresAnswer_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on") << QByteArray(R"({"enabled":true})") << true;
    QTest::newRow("off") << QByteArray(R"({"enabled":false})") << false;
    QTest::newRow("not a flag") << QByteArray(R"({"enabled":"true"})") << false;
    QTest::newRow("missing") << QByteArray(R"({})") << false;
    QTest::newRow("not an object") << QByteArray(R"("success")") << false;
  }
  void readsTheCoresAnswer() {
    QFETCH(QByteArray, data);
    QFETCH(bool, enabled);
    _answer = answerWith(Json::parse(data.toStdString()));
    LanAccessViewModel lan;
    lan.refresh();
    // Waits for the request, not for enabled(): in the "off" rows the value is false from the
    // start and would prove nothing. The processEvents() call then lets the answer be delivered.
    QTRY_COMPARE(_sent.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(_sent[0].path, QStringLiteral("/getLanAccess?token=k3y"));
    QCOMPARE(lan.enabled(), enabled);
    QCOMPARE(lan.shownSecret(), enabled ? QStringLiteral("k3y") : QString());
  }

  void switchingSendsTheWishAndFollowsTheAnswer() {
    LanAccessViewModel lan;
    QSignalSpy changed(&lan, &LanAccessViewModel::enabledChanged);
    _answer = answerWith(Json{{"enabled", true}});
    lan.setEnabled(true);
    QTRY_VERIFY(lan.enabled());
    QCOMPARE(_sent.last().path, QStringLiteral("/setLanAccess?enabled=true&token=k3y"));
    // One signal for the whole switch: sending the wish and receiving a matching answer do not
    // each announce a change.
    QCOMPARE(changed.size(), 1);

    _answer = answerWith(Json{{"enabled", false}});
    lan.setEnabled(false);
    QTRY_VERIFY(!lan.enabled());
    QCOMPARE(_sent.last().path, QStringLiteral("/setLanAccess?enabled=false&token=k3y"));
    QCOMPARE(lan.shownSecret(), QString());
  }

  // A refused switch stays where the core has it, says so, and tells the view to show that.
  void aFailureLeavesTheStateAndShowsTheError() {
    LanAccessViewModel lan;
    QSignalSpy changed(&lan, &LanAccessViewModel::enabledChanged);
    _answer = Json{{"code", -1}, {"msg", "set data failed"}, {"data", Json::object()}};
    lan.setEnabled(true);
    // The signal comes although the value stays false; a control that has already flipped on
    // screen needs it to read the value again and flip back.
    QTRY_COMPARE(changed.size(), 1);
    QVERIFY(!lan.enabled());
    // The toast may appear after the signal, hence the second wait.
    QTRY_VERIFY(InitialBinding::loadingOverlay().toastVisible());
    QCOMPARE(InitialBinding::loadingOverlay().toastText(), QStringLiteral("set data failed"));
  }
};

QTEST_MAIN(TestLanAccessViewModel)
#include "tst_lan_access_view_model.moc"
