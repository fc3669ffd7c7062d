// The shared overlay as the user sees it in the real window: a refused sign-in leaves a toast
// with the service's text for about two seconds, and a request in flight shows the spinner,
// which holds the pointer while a toast lets it through.
// The App runs against provider-sim; a silent loopback server stands for a slow service.
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include "app_window.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "host_stand_in.h"
#include "provider_sim_process.h"
#include "view_model/general_settings_view_model.h"
#include "screenshot.h"
#include "storage/local_storage.h"

using namespace qor::app;

class TestFeedbackOverlay : public QObject {
  Q_OBJECT

  qor::test::ProviderSimProcess _sim;
  // Filled by initTestCase, which runs before the data function that puts the username into its
  // rows.
  qor::test::DemoAccount _demo;
  std::unique_ptr<App> _app;

  static LoginViewModel& login() { return *InitialBinding::homePageController().loginViewModel(); }

  QQuickItem* item(const QString& name) { return qor::test::findItem(*_app, name); }
  // An item that is not found counts as not shown. Visibility alone is not enough, since Qt still
  // reports a fully transparent or zero-width item as visible.
  bool shown(const QString& name) {
    QQuickItem* found = item(name);
    return found && found->isVisible() && found->opacity() > 0 && found->width() > 0;
  }

  void signInAs(const QString& account, const QString& password) {
    login().setShowLoginView(true);
    login().setAccount(account);
    login().setPassword(password);
    // The method is called by its name at run time, so renaming it breaks this call without a
    // build error. Account and password must be set before it.
    QMetaObject::invokeMethod(&InitialBinding::homePageController(), "loginFromDialog");
  }

 private slots:
  void initTestCase() {
    // A skip here, in initTestCase, skips the whole test class.
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    // Test mode redirects the standard paths, so it is switched on before the preferences path is
    // asked for and the file there is removed.
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(PreferencesFile::defaultPath());
    const auto demo = qor::test::startForTheApp(_sim);
    QVERIFY(demo.has_value());
    _demo = *demo;
    qor::test::standInForTheHost();
    QVERIFY(qor::test::relaunch(_app));
  }

  // The spinner test may have closed the App already; resetting an empty pointer does nothing.
  void cleanupTestCase() { _app.reset(); }

  // Each refusal shows its own text over the window, and the toast leaves by itself.
  void refusedSignInShowsTheToast_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shot");
    QTest::addColumn<QString>("language");
    QTest::newRow("empty account") << ""
                                   << "secret"
                                   << "Please enter your login account"
                                   << ""
                                   << "en";
    QTest::newRow("wrong password") << _demo.username << "not-the-password"
                                    << ""
                                    << "signin_refused_toast_en.png"
                                    << "en";
    QTest::newRow("empty account, Chinese") << ""
                                            << "secret" << QString::fromUtf8("請輸入登錄賬號") << ""
                                            << "zh";
    QTest::newRow("wrong password, Chinese") << _demo.username << "not-the-password"
                                             << ""
                                             << "signin_refused_toast_zh.png"
                                             << "zh";
  }
  void refusedSignInShowsTheToast() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QFETCH(QString, shot);
    QFETCH(QString, language);
    InitialBinding::homePageController().generalSettingsViewModel()->selectLanguage(
        language == "zh" ? LanguageModel{QString::fromUtf8("繁體中文"), "zh", "tw"}
                         : LanguageModel{"English", "en", ""});
    QVERIFY(!shown("toastText"));
    signInAs(account, password);
    QTRY_VERIFY_WITH_TIMEOUT(shown("toastText"), 5000);
    const QString toast = item("toastText")->property("text").toString();
    if (!text.isEmpty())
      QCOMPARE(toast, text);
    else
      QVERIFY2(!toast.isEmpty(), "the service's refusal reached the screen");
    QVERIFY(shown("loadingOverlayView"));
    if (!shot.isEmpty()) {
      const QString failure = qor::test::saveScreenshot(shot);
      QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // It stays about two seconds, then the screen is free again.
    QTest::qWait(1500);
    QVERIFY(shown("toastText"));
    QTRY_VERIFY_WITH_TIMEOUT(!shown("toastText") && !shown("loadingOverlayView"), 2000);
  }

  // While a toast shows, a click reaches what is under it; while the spinner shows, none does.
  void aToastLetsThePointerThroughTheSpinnerDoesNot() {
    HomePageController& home = InitialBinding::homePageController();
    login().setShowLoginView(false);  // its modal would take the clicks
    home.setShowTutorialPage(false);
    LoadingOverlay& overlay = InitialBinding::loadingOverlay();
    overlay.showSuccess(QStringLiteral("Copy success!"));
    QTRY_VERIFY(shown("toastText"));
    const auto clickNow = [](QQuickItem* target) {
      QVERIFY(target && target->isVisible());
      QTest::mouseClick(qor::test::appWindow(), Qt::LeftButton, {}, qor::test::centreOf(*target));
    };
    clickNow(item("tutorialIcon"));
    QTRY_VERIFY(home.showTutorialPage());
    QVERIFY(shown("toastText"));

    overlay.showLoading();
    QTRY_VERIFY(shown("loadingSpinner"));
    clickNow(item("tutorialBack"));
    QTest::qWait(100);
    QVERIFY(home.showTutorialPage());
    overlay.hideLoading();
    clickNow(item("tutorialBack"));
    QTRY_VERIFY(!home.showTutorialPage());
  }

  void requestInFlightShowsTheSpinner() {
    QTcpServer silent;  // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    qputenv("QOR_ACCOUNT_API_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toUtf8());
    QVERIFY(qor::test::relaunch(_app));
    signInAs(_demo.username, _demo.password);
    QTRY_VERIFY_WITH_TIMEOUT(shown("loadingSpinner"), 5000);
    QVERIFY(item("loadingSpinner")->property("running").toBool());
    QVERIFY(!shown("toastText"));
    _app.reset();
    _sim.exportEndpoints();
  }
};

QTEST_MAIN(TestFeedbackOverlay)
#include "tst_feedback_overlay.moc"
