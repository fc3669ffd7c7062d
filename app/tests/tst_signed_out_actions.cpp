// Signed out, no proxy core runs: every action that needs it asks the user to sign in (a toast
// and the sign-in dialog, in the real window offscreen) and sends nothing to the control API,
// instead of failing there with a transport error.
#include <QStandardPaths>
#include <QtTest>
#include <functional>

#include "app_window.h"
#include "common/home_page_controller.h"
#include "host_stand_in.h"
#include "http/network_http_request.h"
#include "language/translator.h"
#include "recording_http_request.h"
#include "storage/local_storage.h"

using namespace qor::app;
using qor::test::findItem;
using qor::test::findObject;

class TestSignedOutActions : public QObject {
  Q_OBJECT

  std::unique_ptr<App> _app;
  RecordingHttpRequest* _http = nullptr;
  QStringList _channelMethods;

  HomePageController& controller() { return InitialBinding::homePageController(); }

  // Requests to the control API on a user's word: the account service, the web API and the
  // live status's quiet poll aside.
  QStringList controlRequests() const {
    QStringList found;
    for (const QString& path : _http->sentPaths()) {
      if (!path.startsWith("/api/") && !path.startsWith("/get_all_area_all") &&
          !path.startsWith("/getProxyStats")) {
        found.append(path);
      }
    }
    return found;
  }

  bool dialogOpen(const QString& name) {
    QObject* dialog = findObject(*_app, name);
    return dialog && dialog->property("opened").toBool();
  }

  // After `action`: the request to sign in, and nothing sent to the core.
  void expectAskedToSignIn() {
    LoadingOverlay& overlay = InitialBinding::loadingOverlay();
    QTRY_VERIFY(overlay.toastVisible());
    QCOMPARE(overlay.toastText(), QStringLiteral("Please sign in first"));
    QVERIFY(controller().loginViewModel()->showLoginView());
    QTRY_VERIFY(dialogOpen("loginView"));
    // What the user types next goes to the account field.
    QTRY_VERIFY(qor::test::findItem(*_app, QStringLiteral("accountField"))->hasActiveFocus());
    QCOMPARE(controlRequests(), QStringList());
    QCOMPARE(_channelMethods, QStringList());
    // Back to the plain window for the next action.
    controller().loginViewModel()->setShowLoginView(false);
    QVERIFY(qor::test::waitForNoToast());
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(PreferencesFile::defaultPath());  // no sign-in record
    qor::test::standInForTheHost([this](const QString& method) { _channelMethods.append(method); });
    // Nothing answers at this address: a request that got out would end in a transport error.
    _app = App::launch(
        {[this](LocalStorage& storage) {
           auto http = std::make_unique<RecordingHttpRequest>(
               std::make_unique<NetworkHttpRequest>(storage, QStringLiteral("http://127.0.0.1:1")));
           _http = http.get();
           return http;
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         {}});
    QVERIFY(_app);
    QTRY_VERIFY(qor::test::appWindow() && qor::test::appWindow()->isExposed());
    QVERIFY(!controller().loginViewModel()->isLogin());
    controller().loginViewModel()->setShowLoginView(false);
    // The start's update check fails here, with its own toast; it goes first.
    QTRY_VERIFY(std::any_of(_http->ended.begin(), _http->ended.end(), [](const auto& ended) {
      return ended.path == QStringLiteral("/api/check_update");
    }));
    QVERIFY(qor::test::waitForNoToast());
  }

  void cleanupTestCase() { _app.reset(); }

  void screenEntriesAskToSignIn_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Add new port") << "addNewPort"
                                  << "createProxyView";
    QTest::newRow("manual configuration") << "configSettingIcon"
                                          << "";
  }
  void screenEntriesAskToSignIn() {
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    QQuickItem* item = findItem(*_app, entry);
    QVERIFY(item);
    qor::test::click(*item);
    if (!dialog.isEmpty()) QVERIFY(!dialogOpen(dialog));
    QVERIFY(!controller().showConfigSetting());
    expectAskedToSignIn();
  }

  // What the table's rows, the dialogs and the manual editor call; signed out there are no
  // rows, yet a late list answer or a dialog left open must not reach the core either.
  void coreActionsAskToSignIn() {
    HomePageController& home = controller();
    ProxyListViewModel& list = *home.proxyListViewModel();
    const QList<QPair<const char*, std::function<void()>>> actions = {
        {"switch IP", [&] { list.changeSession(1); }},
        {"extract", [&] { list.extract(1); }},
        {"copy", [&] { list.copyCreateProxyAt(0); }},
        {"delete", [&] { list.deleteProxy({1}); }},
        {"batch delete", [&] { list.batchDeleteProxy(); }},
        {"create", [&] { home.createProxyViewModel()->createProxy(&home); }},
        {"change", [&] { home.changeProxyViewModel()->changeProxy(&home); }},
        {"manual save", [&] { home.tutorialViewModel()->manualChange(&home); }},
    };
    for (const auto& [name, action] : actions) {
      qInfo("%s", name);
      action();
      expectAskedToSignIn();
      QVERIFY(!list.showExtractResult());
    }
  }

  void promptInChinese() {
    Translator::instance().selectLocale(QStringLiteral("zh"), QStringLiteral("tw"));
    qor::test::click(*findItem(*_app, "addNewPort"));
    QTRY_COMPARE(InitialBinding::loadingOverlay().toastText(), QString::fromUtf8("請先登錄"));
    const QString shot = qor::test::saveScreenshot(QStringLiteral("signed_out_add_port_zh.png"));
    QVERIFY2(shot.isEmpty(), qPrintable(shot));
    controller().loginViewModel()->setShowLoginView(false);
    Translator::instance().selectLocale(QStringLiteral("en"), QString());
  }
};

QTEST_MAIN(TestSignedOutActions)
#include "tst_signed_out_actions.moc"
