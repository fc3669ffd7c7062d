// The real App under the offscreen platform: its window, its title-bar operations, the close
// button with and without a tray icon (the quit prompt), the tray menu in both languages, and
// screenshots of the main window and the quit prompt in English and Chinese (written to
// <build>/screenshots for review).
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/method_channel.h"
#include "common/my_app.h"
#include "common/quit_app.h"
#include "common/window_util.h"
#include "language/translator.h"
#include "app_window.h"
#include "main.h"
#include "screenshot.h"
#include "storage/local_storage.h"

using namespace qor::app;
using qor::test::sampledColours;
using qor::test::screenshotPath;

namespace {

// Labels in menu order. The separator between the two entries shows up as an empty string.
QStringList trayLabels(const MyApp& root) {
  QStringList labels;
  for (const TrayMenuItem& item : root.trayManager().menuItems()) labels.append(item.label);
  return labels;
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<App> _app;
  QStringList _channelMethods;
  QList<qor::MethodChannel::Reply> _heldCloseReplies;  // "close" is answered when a test says
  QImage _englishScreenshot;

  // The host's side of the channel: records every method; "close" waits for the test's answer.
  void installHost() {
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler(
            [this](const QString& method, const QVariant&, const qor::MethodChannel::Reply& reply) {
              _channelMethods.append(method);
              if (method == QLatin1String("close")) {
                _heldCloseReplies.append(reply);
              } else {
                reply(QString());
              }
            });
  }

  // Looked up on each call, because the Chinese test launches a second App with a new window.
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(WindowUtil::mainWindow()); }

  QImage screenshot(const QString& name) {
    // Lets pending events run first, so that property changes made just before reach the window
    // before it is grabbed.
    QTest::qWait(0);
    const QImage image = window()->grabWindow();
    image.save(screenshotPath(name));
    return image;
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(PreferencesFile::defaultPath());  // no sign-in record, no stored language
    installHost();
    _app = App::launch();
    QVERIFY(_app);
    QVERIFY(window());
  }

  void cleanupTestCase() { _app.reset(); }

  void windowIsFramelessCentredAndShown() {
    QQuickWindow* main = window();
    QTRY_VERIFY(main->isVisible());
    QCOMPARE(main->size(), QSize(1200, 640));
    // The minimum equals the start size, so the window can grow but not shrink.
    QCOMPARE(main->minimumSize(), QSize(1200, 640));
    QVERIFY(main->flags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(main->title(), QStringLiteral("QorManager"));
    // Centred in the available area, which leaves out panels and docks, and not in the full
    // screen.
    QCOMPARE(main->geometry().center(), main->screen()->availableGeometry().center());
    QCOMPARE(_app->root().languageCode(), QStringLiteral("en"));
    // Without a stored record the sign-in dialog is asked for and nothing goes to the core.
    QVERIFY(InitialBinding::homePageController().loginViewModel()->showLoginView());
    QVERIFY(_channelMethods.isEmpty());
  }

  void screenshotInEnglish() {
    InitialBinding::homePageController().setShowConfigSetting(true);  // translated texts
    const QImage english = screenshot(QStringLiteral("main_window_en.png"));
    // A grabbed image is measured in device pixels: with a ratio of 2 it is 2400 by 1280.
    QCOMPARE(english.size(), QSize(1200, 640) * window()->devicePixelRatio());
    // An unpainted window would give a single colour, so more than three sampled colours mean that
    // content was drawn.
    QVERIFY2(sampledColours(english) > 3, "the English screenshot is blank");
    QCOMPARE(trayLabels(_app->root()),
             QStringList({"Show Proxy Manager", "", "Exit Proxy Manager"}));
    _englishScreenshot = english;
  }

  // A stored Traditional Chinese choice is the start locale of the next start.
  void screenshotInChinese() {
    _app.reset();
    LocalStorage().saveLanguageModel(
        LanguageModel{QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    _app = App::launch();
    QVERIFY(_app);
    QCOMPARE(_app->root().languageCode(), QStringLiteral("zh"));
    QCOMPARE(_app->root().countryCode(), QStringLiteral("tw"));
    QCOMPARE(trayLabels(_app->root()), QStringList({QString::fromUtf8("顯示代理管理器"), "",
                                                    QString::fromUtf8("退出代理管理器")}));

    InitialBinding::homePageController().setShowConfigSetting(true);
    const QImage chinese = screenshot(QStringLiteral("main_window_zh.png"));
    QVERIFY2(sampledColours(chinese) > 3, "the Chinese screenshot is blank");
    QVERIFY2(chinese != _englishScreenshot, "the Chinese window looks like the English one");
  }

  void overlayToastShowsForTwoSeconds() {
    LoadingOverlay& overlay = InitialBinding::loadingOverlay();
    overlay.showLoading();
    QVERIFY(overlay.loading());
    overlay.showError(QStringLiteral("Connection timed out!"));
    // An error replaces the loading state, so callers need no separate call to end it.
    QVERIFY(!overlay.loading());
    QVERIFY(overlay.toastVisible());
    QCOMPARE(overlay.toastKind(), LoadingOverlay::ToastKind::Error);
    // The wait polls and ends as soon as the toast is gone; five seconds is only the upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.toastVisible(), 5000);
  }

  void titleBarButtonsDriveTheWindow() {
    WindowUtil& util = *InitialBinding::homePageController().windowUtil();
    QSignalSpy maximizedChanged(&util, &WindowUtil::maximizedChanged);
    util.windowMaximize();
    QVERIFY(util.maximized());
    util.windowMaximize();
    QVERIFY(!util.maximized());
    QVERIFY(maximizedChanged.count() >= 2);

    // With a tray icon shown, closing only hides the window; the tray brings it back.
    util.setTrayShown([] { return true; });
    util.windowClose();
    QVERIFY(!window()->isVisible());
    QVERIFY(!util.showQuitPrompt());
    _app->root().trayManager().clickMenuItem(QStringLiteral("show_window"));
    QVERIFY(window()->isVisible());
  }

  // Offscreen there is no system tray: the close button asks instead of hiding the window where
  // nobody could find it again. "Minimise" keeps the program running.
  void closeWithoutATrayAsksToQuitOrMinimise_data() {
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("countryCode");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << "en"
                             << "" << QStringList{"Quit", "Minimise"};
    QTest::newRow("Chinese") << "zh"
                             << "tw"
                             << QStringList{QString::fromUtf8("結束程序"),
                                            QString::fromUtf8("最小化")};
  }
  void closeWithoutATrayAsksToQuitOrMinimise() {
    QFETCH(QString, languageCode);
    QFETCH(QString, countryCode);
    QFETCH(QStringList, buttons);
    QVERIFY(qor::test::relaunch(_app));
    Translator::instance().selectLocale(languageCode, countryCode);
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!_app->root().trayManager().isShown());
    InitialBinding::homePageController().loginViewModel()->setShowLoginView(false);

    QQuickItem* closeButton = qor::test::findItem(*_app, QStringLiteral("closeButton"));
    QVERIFY(closeButton);
    qor::test::click(*closeButton);
    WindowUtil& util = *InitialBinding::homePageController().windowUtil();
    QTRY_VERIFY(util.showQuitPrompt());
    QTRY_VERIFY(qor::test::findObject(*_app, "quitPrompt")->property("opened").toBool());
    QVERIFY(window()->isVisible());
    QQuickItem* quit = qor::test::findItem(*_app, QStringLiteral("quitPromptSure"));
    QQuickItem* minimise = qor::test::findItem(*_app, QStringLiteral("quitPromptCancel"));
    QVERIFY(quit && minimise);
    QCOMPARE(
        (QStringList{quit->property("text").toString(), minimise->property("text").toString()}),
        buttons);
    // The start's update check finds no service here; its toast would cover the prompt.
    QVERIFY(qor::test::waitForNoToast());
    const QString shot = qor::test::saveScreenshot("quit_prompt_" + languageCode + ".png");
    QVERIFY2(shot.isEmpty(), qPrintable(shot));

    qor::test::click(*minimise);
    QTRY_VERIFY(!util.showQuitPrompt());
    QTRY_COMPARE(window()->visibility(), QWindow::Minimized);
    QVERIFY(!_channelMethods.contains(QStringLiteral("close")));
    Translator::instance().selectLocale(QStringLiteral("en"), QString());
  }

  // The window manager's own close (Alt+F4, a task bar's Close) asks the same question instead
  // of closing the window over a program that runs on.
  void windowManagersCloseWithoutATrayAsksToQuitOrMinimise() {
    QVERIFY(qor::test::relaunch(_app));
    InitialBinding::homePageController().loginViewModel()->setShowLoginView(false);
    QVERIFY(!_app->root().trayManager().isShown());
    WindowUtil& util = *InitialBinding::homePageController().windowUtil();
    QVERIFY(!window()->close());
    QTRY_VERIFY(qor::test::findObject(*_app, "quitPrompt")->property("opened").toBool());
    QVERIFY(util.showQuitPrompt());
    QVERIFY(window()->isVisible());
    // Escape takes the question back and leaves the window as it is.
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!util.showQuitPrompt());
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->visibility() == QWindow::Minimized, false);
  }

  // "Quit" in the prompt closes the core and ends the event loop only once the host says the
  // core has closed.
  void quitWaitsForTheCoreToClose() {
    QVERIFY(qor::test::relaunch(_app));
    InitialBinding::homePageController().loginViewModel()->setShowLoginView(false);
    WindowUtil& util = *InitialBinding::homePageController().windowUtil();
    bool quitAsked = false;
    util.setQuitAction([&quitAsked] { quitAsked = true; });
    _channelMethods.clear();
    _heldCloseReplies.clear();

    util.windowClose();
    QTRY_VERIFY(qor::test::findObject(*_app, "quitPrompt")->property("opened").toBool());
    qor::test::click(*qor::test::findItem(*_app, QStringLiteral("quitPromptSure")));
    QTRY_COMPARE(_channelMethods, QStringList({"close"}));
    QTRY_VERIFY(!window()->isVisible());
    QTest::qWait(200);
    QVERIFY2(!quitAsked, "quit before the core closed");
    QCOMPARE(_heldCloseReplies.size(), 1);
    _heldCloseReplies.takeFirst()(QString());
    QVERIFY(quitAsked);
    util.setQuitAction({});
  }

  // A host that never answers holds Quit back for a bounded time only; without a host there is
  // nothing to wait for.
  void quitEndsAfterTheBoundWithoutAnAnswer() {
    _heldCloseReplies.clear();
    QElapsedTimer waited;
    waited.start();
    bool quitAsked = false;
    quitAfterCoreClosed([&quitAsked] { quitAsked = true; }, std::chrono::milliseconds(300));
    QVERIFY(!quitAsked);
    QTRY_VERIFY_WITH_TIMEOUT(quitAsked, 5000);
    QVERIFY(waited.elapsed() >= 300);
    QCOMPARE(_heldCloseReplies.size(), 1);
    _heldCloseReplies.takeFirst()(QString());  // a late answer does not quit twice

    const qor::MethodChannel channel(QStringLiteral("s5_proxy_plugin"));
    channel.setMethodCallHandler({});
    bool quitWithoutHost = false;
    quitAfterCoreClosed([&quitWithoutHost] { quitWithoutHost = true; });
    QVERIFY(quitWithoutHost);
    installHost();
  }

  // Last: it ends the application's event loop.
  void exitFromTheTrayClosesTheCoreFirst() {
    _channelMethods.clear();
    _app->root().trayManager().clickMenuItem(QStringLiteral("exit_app"));
    QCOMPARE(_channelMethods, QStringList({"close"}));
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
