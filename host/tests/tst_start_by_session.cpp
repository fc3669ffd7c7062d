// A start by the session (the log-in entry's --autostart): with the real core and provider-sim
// behind it, the stored account signs in, its stored proxy serves curl again, and the window
// stays out of sight (minimised: the offscreen platform has no tray).

#include "curl_through.h"
#include "linked_screen_fixture.h"
#include "support/loopback_ports.h"

using namespace qor::app;
using qor::test::controller;

class TestStartBySession : public qor::test::LinkedScreenFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void theStoredProxiesServeWithoutTheWindow() {
    // A proxy stored by an earlier run, then that run's end: its port closes with the core.
    const int port = qor::test_support::FreePortRun(1);
    QVERIFY(addProxy("at-login", "qor", "", 1, 1, 10, port) >= 0);
    QCOMPARE(qor::test::curlThrough(port).exitCode, 0);
    QVERIFY(qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
                .invokeMethod(QStringLiteral("close"), QVariant()));
    QTRY_COMPARE_WITH_TIMEOUT(qor::test::curlThrough(port).exitCode,
                              qor::test::kCurlCouldNotConnect, 10000);
    _app.reset();

    _app = App::launch({{}, [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); }, {}},
                       App::WindowStart::Background);
    QVERIFY(_app);
    QTRY_VERIFY_WITH_TIMEOUT(controller().loginViewModel()->isLogin(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(qor::test::portAnswers(apiPort()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(qor::test::curlThrough(port).exitCode, 0, 15000);
    const qor::test::CurlAnswer answer = qor::test::curlThrough(port);
    QVERIFY2(answer.echo.is_object() && answer.echo.contains("ip"), answer.echo.dump().c_str());

    QWindow* window = WindowUtil::mainWindow();
    QVERIFY(window);
    QVERIFY2(!window->isVisible() || window->visibility() == QWindow::Minimized,
             qPrintable(QString::number(window->visibility())));
  }
};

QTEST_MAIN(TestStartBySession)
#include "tst_start_by_session.moc"
