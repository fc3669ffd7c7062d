// The account panel with its desktop switches (start at log-in, the password-file notice) and
// the row marker of the system proxy, in English and Chinese (screenshots for review); and a
// start by the session, which signs in and starts the core without showing the window. The
// network is canned, the desktop's proxy settings are a list in memory, no keyring answers.
#include <QStandardPaths>
#include <QtTest>

#include "app_window.h"
#include "canned_proxy_list.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/method_channel.h"
#include "http/canned_http_request.h"
#include "keyring_fixture.h"
#include "storage/local_storage.h"

using namespace qor::app;

namespace {

class MemoryBackend : public SystemProxyBackend {
 public:
  QString name() const override { return QStringLiteral("memory"); }
  ProxySettingsRead read() override { return {{{"proxy", "mode", "'none'"}}, {}}; }
  QString usePort(int) override { return {}; }
  QString restore(const std::vector<ProxySettingValue>&) override { return {}; }
};

Json proxyList() {
  return qor::test::cannedProxyListAnswer({{1, "office-1", 31010}, {2, "office-2", 31020}});
}

}  // namespace

class TestDesktopScreens : public QObject {
  Q_OBJECT

  std::unique_ptr<App> _app;
  QStringList _channelMethods;

  static InitialBinding::Overrides overrides() {
    InitialBinding::Overrides made{
        [](LocalStorage&) {
          return std::make_unique<CannedHttpRequest>([](const CannedCall& call) {
            const auto ok = [](Json payload) {
              return CannedHttpRequest::Outcome(
                  Json{{"code", 1}, {"msg", "ok"}, {"ret_data", std::move(payload)}});
            };
            if (call.path == "/api/login")
              return ok(qor::test::KeyringFixture::signInRecord().toJson());
            if (call.path == "/get_all_area_all") return ok(Json::array());
            if (call.path.startsWith("/getProxyDetailList"))
              return CannedHttpRequest::Outcome(proxyList());
            if (call.path == "/api/check_update") {
              return CannedHttpRequest::Outcome(Json{{"code", 2}, {"msg", "none"}});
            }
            // The control API's other answers (LAN access) as the core gives them signed in.
            return CannedHttpRequest::Outcome(
                Json{{"code", 1}, {"msg", "ok"}, {"data", Json::object()}});
          });
        },
        [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
        [] { return QStringLiteral("screen-secret"); }};
    made.systemProxyBackends =
        SystemProxyBackends{[] { return std::make_unique<MemoryBackend>(); },
                            [](const QString&) { return std::make_unique<MemoryBackend>(); }};
    return made;
  }

  // A stored sign-in (and language), then the App; true once it runs.
  bool launch(const std::optional<LanguageModel>& language, App::WindowStart start) {
    _app.reset();
    QFile::remove(PreferencesFile::defaultPath());
    LocalStorage storage;
    if (!storage.saveLoginModel(qor::test::KeyringFixture::signInRecord())) return false;
    if (language && !storage.saveLanguageModel(*language)) return false;
    _app = App::launch(overrides(), start);
    return _app != nullptr;
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler(
            [this](const QString& method, const QVariant&, const qor::MethodChannel::Reply& reply) {
              _channelMethods.append(method);
              if (method != QLatin1String("close")) reply(QString());
            });
  }

  void cleanupTestCase() { _app.reset(); }

  void accountPanelAndRowMarker_data() {
    QTest::addColumn<std::optional<LanguageModel>>("language");
    QTest::addColumn<QString>("autostartLabel");
    QTest::addColumn<QString>("useTip");
    QTest::newRow("en") << std::optional<LanguageModel>() << "Start QorManager when I log in"
                        << "Use as system proxy: ";
    QTest::newRow("zh") << std::optional<LanguageModel>(LanguageModel{"中文", "zh", "tw"})
                        << QString::fromUtf8("登錄時啓動 QorManager")
                        << QString::fromUtf8("設為系統代理: ");
  }
  void accountPanelAndRowMarker() {
    QFETCH(std::optional<LanguageModel>, language);
    QFETCH(QString, autostartLabel);
    QFETCH(QString, useTip);
    QVERIFY(launch(language, App::WindowStart::Shown));
    QVERIFY(QTest::qWaitFor(
        [] { return qor::test::appWindow() && qor::test::appWindow()->isExposed(); }));
    HomePageController& controller = InitialBinding::homePageController();
    QTRY_VERIFY(controller.loginViewModel()->isLogin());
    QTRY_COMPARE(controller.proxyListViewModel()->proxyList().size(), std::size_t(2));
    // No keyring answers here: the panel says where the password is.
    QTRY_VERIFY(controller.loginViewModel()->showPasswordFileNotice());

    controller.systemProxyViewModel()->useAt(1);
    QCOMPARE(controller.systemProxyViewModel()->activeProxyIndex(), 2);
    controller.loginViewModel()->setShowPersonalCenter(true);

    QQuickItem* window = qor::test::appWindow()->contentItem();
    // The second row's proxy (index 2) is the desktop's: its mark shows, the first row's not.
    QTRY_VERIFY(qor::test::findItemBelow(window, "proxyRow1"));
    QQuickItem* firstRow = qor::test::findItemBelow(window, "proxyRow0");
    QQuickItem* secondRow = qor::test::findItemBelow(window, "proxyRow1");
    QVERIFY(firstRow);
    QTRY_VERIFY(
        qor::test::findItemBelow(secondRow, "rowSystemProxyToggle")->property("inUse").toBool());
    QVERIFY(
        !qor::test::findItemBelow(firstRow, "rowSystemProxyToggle")->property("inUse").toBool());
    QVERIFY(qor::test::findItemBelow(window, "autostartSwitch")->isVisible());
    QVERIFY(qor::test::findItemBelow(window, "passwordFileNotice")->isVisible());
    QVERIFY(qor::test::findItemWithText(window, autostartLabel));

    // The pointer on the first row's ring names its action.
    QQuickItem* toggle = qor::test::findItemBelow(firstRow, "rowSystemProxyToggle");
    QTest::mouseMove(qor::test::appWindow(), QPoint(5, 600));  // a new window: from outside
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*toggle));
    QObject* tip = toggle->findChild<QObject*>("rowSystemProxyTooltip");
    QVERIFY(tip);
    QTRY_VERIFY(tip->property("visible").toBool());
    QVERIFY2(tip->property("text").toString().startsWith(useTip),
             qPrintable(tip->property("text").toString()));

    QTest::qWait(300);  // the panel's own refresh answers
    QVERIFY(qor::test::waitForNoToast());
    const QString failure = qor::test::saveScreenshot(
        QStringLiteral("desktop_account_panel_%1.png").arg(QTest::currentDataTag()));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The notice, put away, stays away.
    qor::test::click(*qor::test::findItemBelow(window, "dismissPasswordFileNotice"));
    QTRY_VERIFY(!qor::test::findItemBelow(window, "passwordFileNotice")->isVisible());

    // A tap on the first row's ring moves the desktop to its proxy; a second tap stops it.
    controller.loginViewModel()->setShowPersonalCenter(false);
    qor::test::click(*toggle);
    QTRY_COMPARE(controller.systemProxyViewModel()->activeProxyIndex(), 1);
    QVERIFY(toggle->property("inUse").toBool());
    qor::test::click(*toggle);
    QTRY_COMPARE(controller.systemProxyViewModel()->activeProxyIndex(), -1);
  }

  void aStartByTheSessionShowsNoWindowAndStartsTheCore() {
    _channelMethods.clear();
    QVERIFY(launch(std::nullopt, App::WindowStart::Background));
    HomePageController& controller = InitialBinding::homePageController();
    QTRY_VERIFY(controller.loginViewModel()->isLogin());
    QTRY_VERIFY(_channelMethods.contains(QStringLiteral("start")));
    QWindow* window = WindowUtil::mainWindow();
    QVERIFY(window);
    // No tray on the offscreen platform: the window is minimised, never shown in front.
    QVERIFY2(!window->isVisible() || window->visibility() == QWindow::Minimized,
             qPrintable(QString::number(window->visibility())));
  }
};

QTEST_MAIN(TestDesktopScreens)
#include "tst_desktop_screens.moc"
