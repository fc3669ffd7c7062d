// Screenshots of the account and chrome views in English and Chinese, for review: the sign-in
// dialog, the signed-in top bar, the personal centre, the recharge prompt, the language dialog
// and a forced update notice (written to <build>/screenshots). The App runs against provider-sim,
// which offers a forced update.
#include <QStandardPaths>
#include <QtTest>

#include "app_window.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/method_channel.h"
#include "language/translator.h"
#include "provider_sim_process.h"
#include "screenshot.h"
#include "storage/local_storage.h"

using namespace qor::app;

// QTest passes column values through QMetaType, so the optional has to be a known type for
// addColumn and QFETCH. The macro specialises a template of Qt's and therefore stands outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<qor::app::LanguageModel>)

namespace {

const char* const kReleaseNotes =
    "<p><b>Version 2.0</b></p><ul><li>Faster sign-in</li><li>Sticky sessions up to 120 "
    "minutes</li><li>New areas: Portugal, Chile</li></ul>";

}  // namespace

// Each data row starts a fresh App against the one simulator process, then walks through the views
// in a fixed order, closing each before the next so that they don't cover one another in the
// pictures.
class TestSigninScreens : public QObject {
  Q_OBJECT

  qor::test::ProviderSimProcess _sim;
  qor::test::DemoAccount _demo;
  std::unique_ptr<App> _app;

  static HomePageController& controller() { return InitialBinding::homePageController(); }

  // A toast still on show would end up in the picture, so it has to go first. saveScreenshot
  // returns an empty string on success and the reason otherwise.
  void shoot(const QString& name) {
    QVERIFY(qor::test::waitForNoToast());
    const QString failure = qor::test::saveScreenshot(name);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

  void launchIn(const std::optional<LanguageModel>& language) {
    // Removing the preferences also drops the sign-in record, so the second language starts signed
    // out like the first. A language is stored before the relaunch, for the new App to find at its
    // start; with nullopt none is stored.
    _app.reset();  // the stored state changes while no App holds it
    QFile::remove(PreferencesFile::defaultPath());
    if (language) QVERIFY(LocalStorage().saveLanguageModel(*language));
    QVERIFY(qor::test::relaunch(_app));
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    QStandardPaths::setTestModeEnabled(true);
    const auto demo = qor::test::demoAccount();
    QVERIFY(demo.has_value());
    _demo = *demo;
    QVERIFY(_sim.start({"--update-version", "999", "--update-force", "--update-notes",
                        kReleaseNotes, "--update-url", "http://127.0.0.1:9/download"}));
    // Needs the running simulator, and has to come before the first launch in launchIn.
    _sim.exportEndpoints();
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler(
            [](const QString& method, const QVariant&, const qor::MethodChannel::Reply& reply) {
              // Stands in for the host: calls are answered with an empty string, except "close",
              // which gets no reply.
              if (method != QLatin1String("close")) reply(QString());
            });
  }

  void cleanupTestCase() { _app.reset(); }

  void screens_data() {
    QTest::addColumn<std::optional<LanguageModel>>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << std::optional<LanguageModel>() << "en";
    QTest::newRow("Chinese") << std::optional<LanguageModel>(
                                    LanguageModel{QString::fromUtf8("中文繁體"), "zh", "tw"})
                             << "zh";
  }
  void screens() {
    QFETCH(std::optional<LanguageModel>, language);
    QFETCH(QString, suffix);
    launchIn(language);
    UpdateViewModel& update = *controller().updateViewModel();
    LoginViewModel& login = *controller().loginViewModel();
    // The notice depends on an answer from the simulator, so it appears some time after the
    // launch.
    QTRY_VERIFY_WITH_TIMEOUT(update.showUpdate(), 10000);
    QVERIFY(update.isForced());

    // Put aside so that it doesn't cover the sign-in dialog; the last step shows it again.
    update.setShowUpdate(false);
    login.setAccount(_demo.username);
    login.setPassword(_demo.password);
    // Nothing here opens the dialog: a signed-out start has to have done so itself.
    QVERIFY(login.showLoginView());
    shoot("signin_dialog_" + suffix + ".png");

    controller().loginFromDialog();
    QTRY_VERIFY_WITH_TIMEOUT(login.isLogin(), 10000);
    shoot("top_bar_signed_in_" + suffix + ".png");

    login.setShowPersonalCenter(true);
    shoot("personal_center_" + suffix + ".png");
    login.setShowPersonalCenter(false);

    // The prompt is given finished text, so the translation is looked up here, in the language of
    // this run.
    login.showRechargeDialog(
        Translator::instance().translate(QStringLiteral("Are you sure you want to recharge.")));
    shoot("recharge_prompt_" + suffix + ".png");
    login.cancelRecharge();

    controller().popMenuViewModel()->showLanguageSelectView();
    QTRY_VERIFY(qor::test::findItem(*_app, "homeLanguageSelectView")->isVisible());
    shoot("language_dialog_" + suffix + ".png");
    // Closed on the dialog object itself, or it would still be open in the update picture.
    QVERIFY(QMetaObject::invokeMethod(qor::test::findObject(*_app, "languageDialog"), "close"));

    update.setShowUpdate(true);
    shoot("update_forced_" + suffix + ".png");
  }
};

QTEST_MAIN(TestSigninScreens)
#include "tst_signin_screens.moc"
