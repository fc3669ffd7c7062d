// The real App under the offscreen platform: its window, its title-bar operations, the tray
// menu in both languages, and screenshots of the main window in English and Chinese (written
// to <build>/screenshots for review).
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "common/method_channel.h"
#include "common/my_app.h"
#include "common/window_util.h"
#include "language/translator.h"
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

// The tests build on one another and run in the order of declaration. They share one App, the
// Chinese test needs the English picture for comparison, and the exit test must come last.
// _channelMethods is not cleared in between, so it covers the whole run.
class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<App> _app;
  QStringList _channelMethods;
  QImage _englishScreenshot;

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
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler([this](const QString& method, const QVariant&,
                                     const qor::MethodChannel::Reply& reply) {
          _channelMethods.append(method);
          // Only "close" is left unanswered, so the exit test has to pass without a reply.
          if (method != QLatin1String("close")) reply(QString());
        });
    // Launched after the handler is set and the preferences are removed. A call made during the
    // start is thus recorded, and the App finds no stored language.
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
    // The first App has to be gone before the second starts. The language is stored between the
    // two, as it is read at launch.
    _app.reset();
    LocalStorage().saveLanguageModel(
        LanguageModel{QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    _app = App::launch();
    QVERIFY(_app);
    QCOMPARE(_app->root().languageCode(), QStringLiteral("zh"));
    QCOMPARE(_app->root().countryCode(), QStringLiteral("tw"));
    QCOMPARE(trayLabels(_app->root()),
             QStringList({QString::fromUtf8("顯示代理管理器"), "", QString::fromUtf8("退出代理管理器")}));

    InitialBinding::homePageController().setShowConfigSetting(true);
    const QImage chinese = screenshot(QStringLiteral("main_window_zh.png"));
    QVERIFY2(sampledColours(chinese) > 3, "the Chinese screenshot is blank");
    // A start that ignored the stored language would draw the same picture again.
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
    // The spy must exist before the first change, or that signal would be missed.
    QSignalSpy maximizedChanged(&util, &WindowUtil::maximizedChanged);
    util.windowMaximize();
    QVERIFY(util.maximized());
    // The same call toggles, so the second one restores the window.
    util.windowMaximize();
    QVERIFY(!util.maximized());
    // A lower bound, which leaves room for further signals while the window changes state.
    QVERIFY(maximizedChanged.count() >= 2);

    // Closing only hides the window: the App goes on running, and the tray entry brings the window
    // back.
    util.windowClose();
    QVERIFY(!window()->isVisible());
    _app->root().trayManager().clickMenuItem(QStringLiteral("show_window"));
    QVERIFY(window()->isVisible());
  }

  // Last: it ends the application's event loop.
  void exitFromTheTrayClosesTheCoreFirst() {
    _app->root().trayManager().clickMenuItem(QStringLiteral("exit_app"));
    // Compared with the record of the whole run, so this also shows that neither launch called
    // "start". "close" must have been called by the time the click returns.
    QCOMPARE(_channelMethods, QStringList({"close"}));
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
