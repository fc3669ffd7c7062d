// An account's proxies follow its sign-in, in the real window (offscreen) with the real core and
// provider-sim behind it (linked_screen_fixture.h), and curl as the program that uses the ports:
// a proxy serves; sign-out stops it and the App asks to sign in for what
// needs the core; signing in again serves the same port, "Switch IP" gives curl a new exit IP and
// deleting the proxy closes its port. "Quit" in the account menu ends with every port closed.

#include <QProcess>

#include "common/loading_overlay.h"
#include "curl_through.h"
#include "linked_screen_fixture.h"
#include "support/loopback_ports.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::listViewModel;
using qor::test::CurlAnswer;
using qor::test::curlThrough;
using qor::test::kCurlCouldNotConnect;

namespace {

QString exitIpThrough(int port) {
  const CurlAnswer answer = curlThrough(port);
  if (answer.exitCode != 0 || !answer.echo.is_object()) return {};
  return QString::fromStdString(answer.echo.value("ip", ""));
}

}  // namespace

class TestAccountCycle : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  LoginViewModel& login() { return *controller().loginViewModel(); }

  // A sticky proxy of one port on a port of a quiet range: the automatic allocation would put it
  // at 10000, which a test running beside this one can take while this account is signed out.
  void createStickyProxy(const QString& name) {
    QVERIFY(addProxy(name, "qor", "", 2, 1, 5, qor::test_support::FreePortRun(1)) >= 0);
    refreshTable();
    QCOMPARE(rowIndexes().size(), 1);
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
    clearProxies();
    refreshTable();
  }

  void cleanupTestCase() { _app.reset(); }

  void signOutStopsTheProxiesAndSigningInServesThemAgain() {
    createStickyProxy("cycle");
    const int port = listViewModel().proxyList()[0].port;
    const CurlAnswer before = curlThrough(port);
    QCOMPARE(before.exitCode, 0);
    QVERIFY(before.echo.is_object());
    QCOMPARE(QString::fromStdString(before.echo.value("account", "")), _account.username);

    // Sign-out: the control API and the account's port are gone.
    openAccountMenu();
    click(findItem(*_app, "exitRow"));
    QTRY_VERIFY(!login().isLogin());
    QTRY_VERIFY_WITH_TIMEOUT(!qor::test::portAnswers(apiPort()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(curlThrough(port).exitCode, kCurlCouldNotConnect, 10000);
    QVERIFY(rowIndexes().isEmpty());

    // Signed out, "Add new port" asks to sign in instead of failing at the core.
    click(findItem(*_app, "addNewPort"));
    QCOMPARE(shownToast(), QStringLiteral("Please sign in first"));
    QVERIFY(!popupOpen("createProxyView"));
    QTRY_VERIFY(popupOpen("loginView"));
    QVERIFY(qor::test::waitForNoToast());

    // Signing in again: the stored proxy serves on the same port for this account.
    signInFromTheDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!listViewModel().timerRunning(), 10000);
    refreshTable();
    QCOMPARE(listViewModel().proxyList()[0].port, port);
    const CurlAnswer again = curlThrough(port);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(QString::fromStdString(again.echo.value("account", "")), _account.username);

    // "Switch IP": sticky until switched, then curl sees another exit IP.
    const QString first = exitIpThrough(port);
    QVERIFY(!first.isEmpty());
    QCOMPARE(exitIpThrough(port), first);
    click(cell(0, "rowSwitchIp"));
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::loadingOverlay().toastVisible(), 5000);
    QVERIFY(InitialBinding::loadingOverlay().toastText().startsWith("New exit IP for port"));
    const QString second = exitIpThrough(port);
    QVERIFY(!second.isEmpty());
    QVERIFY2(second != first, qPrintable(first + " stayed"));

    // Deleting the proxy closes its port.
    click(cell(0, "rowDelete"));
    QTRY_VERIFY_WITH_TIMEOUT(coreIndexes().isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(curlThrough(port).exitCode, kCurlCouldNotConnect, 10000);
  }

  // Last: "Quit" ends the App. The event loop is asked to end only when the core has closed the
  // control API and every proxy port.
  void quitFromTheAccountMenuClosesEveryPortFirst() {
    if (!login().isLogin()) {
      login().showLoginDialog();
      signInFromTheDialog();
    }
    clearProxies();
    const int index = addProxy("quit", "qor", "", 1, 2);
    QVERIFY(index >= 0);
    refreshTable();
    const int port = listViewModel().proxyList()[0].port;
    QCOMPARE(curlThrough(port).exitCode, 0);

    bool quitAsked = false;
    QList<int> answeringAtQuit;
    controller().windowUtil()->setQuitAction([&] {
      quitAsked = true;
      for (int open : {apiPort(), port, port + 1}) {
        if (qor::test::portAnswers(open)) answeringAtQuit.append(open);
      }
    });
    openAccountMenu();
    shoot("account_menu_quit_en.png");
    click(findItem(*_app, "quitRow"));
    QTRY_VERIFY_WITH_TIMEOUT(quitAsked, 10000);
    QCOMPARE(answeringAtQuit, QList<int>());
    QVERIFY(!qor::test::appWindow()->isVisible());
  }
};

QTEST_MAIN(TestAccountCycle)
#include "tst_account_cycle.moc"
