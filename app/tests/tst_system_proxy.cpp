// "Use as system proxy" and "Stop using" against the real gsettings, on GLib's keyfile backend
// in a private configuration folder (nothing reaches the user's own settings); the logic's
// failure paths with a private backend.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "canned_proxy_list.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/method_channel.h"
#include "desktop/gnome_proxy_backend.h"
#include "desktop/kde_proxy_backend.h"
#include "desktop/system_proxy.h"
#include "http/canned_http_request.h"
#include "storage/local_storage.h"

using namespace qor::app;

namespace {

const QString kProxy = QStringLiteral("org.gnome.system.proxy");

QString gsettingsGet(const QString& schema, const QString& key) {
  QProcess process;
  process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
  process.waitForFinished(10000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool gsettingsSet(const QString& schema, const QString& key, const QString& value) {
  QProcess process;
  process.start(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
  return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Every key that "Use as system proxy" touches, as gsettings prints it.
QStringList desktopProxySettings() {
  QStringList values{gsettingsGet(kProxy, QStringLiteral("mode"))};
  for (const char* child : {"http", "https", "socks"}) {
    const QString schema = kProxy + u'.' + QLatin1String(child);
    values << gsettingsGet(schema, QStringLiteral("host"))
           << gsettingsGet(schema, QStringLiteral("port"));
  }
  return values;
}

QStringList manualSettings(int port) {
  const QString portText = QString::number(port);
  return {"'manual'", "'127.0.0.1'", portText, "'127.0.0.1'", portText, "'127.0.0.1'", portText};
}

// A desktop whose settings are a list in memory; it can be told to fail a step.
class PrivateBackend : public SystemProxyBackend {
 public:
  std::vector<ProxySettingValue>& settings;
  bool failUse = false;

  explicit PrivateBackend(std::vector<ProxySettingValue>& shared) : settings(shared) {}
  QString name() const override { return QStringLiteral("private"); }
  ProxySettingsRead read() override { return {settings, {}}; }
  QString usePort(int port) override {
    settings = {{"proxy", "port", QString::number(port)}};
    return failUse ? QStringLiteral("refused") : QString();
  }
  QString restore(const std::vector<ProxySettingValue>& values) override {
    settings = values;
    return {};
  }
};

}  // namespace

class TestSystemProxy : public QObject {
  Q_OBJECT

  QTemporaryDir _config;
  QStringList _before;

  // The core's list: proxies 3 and 4 on ports 20030 and 20040 unless a test changes it.
  static inline std::vector<std::pair<int, int>> listed;

  static Json proxyList() {
    std::vector<qor::test::CannedProxy> proxies;
    for (const auto& [index, port] : listed)
      proxies.push_back({index, "p" + std::to_string(index), port});
    return qor::test::cannedProxyListAnswer(proxies);
  }

  static void bind() {
    InitialBinding::dependencies(
        {[](LocalStorage&) {
           return std::make_unique<CannedHttpRequest>([](const CannedCall& call) {
             if (call.path.startsWith("/getProxyDetailList")) {
               return CannedHttpRequest::Outcome(proxyList());
             }
             return CannedHttpRequest::Outcome(Json{{"code", 2}, {"msg", "none"}});
           });
         },
         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
         [] { return QString(); }});
  }

  // The controller once the two proxies are listed.
  static HomePageController& controllerWithProxies() {
    HomePageController& controller = InitialBinding::homePageController();
    controller.proxyListViewModel()->getProxyDetailList();
    // A list that never came fails the callers' own checks.
    (void)QTest::qWaitFor([&] { return controller.proxyListViewModel()->proxyList().size() == 2; });
    return controller;
  }

 private slots:
  void initTestCase() {
    QVERIFY(_config.isValid());
    qputenv("XDG_CONFIG_HOME", _config.path().toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    QStandardPaths::setTestModeEnabled(true);
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler([](const QString&, const QVariant&,
                                 const qor::MethodChannel::Reply& reply) { reply(QString()); });
    QVERIFY(GnomeProxyBackend::isAvailable());
  }

  void init() {
    QFile::remove(PreferencesFile::defaultPath());
    // Settings of the user's own, unlike the schema's defaults, so that "restored" means them.
    QVERIFY(gsettingsSet(kProxy, "mode", "'auto'"));
    QVERIFY(gsettingsSet(kProxy + ".http", "host", "'proxy.example'"));
    QVERIFY(gsettingsSet(kProxy + ".http", "port", "3128"));
    QVERIFY(gsettingsSet(kProxy + ".socks", "host", "'socks.example'"));
    _before = desktopProxySettings();
    listed = {{3, 20030}, {4, 20040}};
    bind();
  }

  void cleanup() {
    for (int round = 0; round < 8; ++round) QCoreApplication::processEvents();
    InitialBinding::release();
  }

  void useWritesManualSettingsAndStopRestoresThemExactly() {
    HomePageController& controller = controllerWithProxies();
    SystemProxyViewModel& systemProxy = *controller.systemProxyViewModel();
    QCOMPARE(systemProxy.activeProxyIndex(), -1);

    systemProxy.useAt(0);
    QCOMPARE(desktopProxySettings(), manualSettings(20030));
    QCOMPARE(systemProxy.activeProxyIndex(), 3);
    // Saved before the change, so a crash would not lose them.
    QVERIFY(InitialBinding::localStorage().getSystemProxyState()->contains("proxy.example"));

    // Another proxy: the desktop follows, and what it had before the first stays saved.
    systemProxy.useAt(1);
    QCOMPARE(desktopProxySettings(), manualSettings(20040));
    QCOMPARE(systemProxy.activeProxyIndex(), 4);

    systemProxy.stopUsing();
    QCOMPARE(desktopProxySettings(), _before);
    QCOMPARE(systemProxy.activeProxyIndex(), -1);
    QVERIFY(!InitialBinding::localStorage().getSystemProxyState());
  }

  void quittingRestoresTheSettings() {
    HomePageController& controller = controllerWithProxies();
    controller.systemProxyViewModel()->useAt(0);
    QCOMPARE(desktopProxySettings(), manualSettings(20030));

    bool quit = false;
    controller.windowUtil()->setQuitAction([&quit] { quit = true; });
    controller.windowUtil()->quitApp();
    QCOMPARE(desktopProxySettings(), _before);
    QTRY_VERIFY(quit);
  }

  void signingOutRestoresTheSettings() {
    HomePageController& controller = controllerWithProxies();
    controller.systemProxyViewModel()->useAt(1);
    QCOMPARE(desktopProxySettings(), manualSettings(20040));
    controller.loginViewModel()->logout(&controller);
    QCOMPARE(desktopProxySettings(), _before);
  }

  // The core's list is the truth: the desktop follows its proxy to new ports, and goes back to
  // its own settings when that proxy is deleted.
  void theDesktopFollowsItsProxyOrGoesBack() {
    HomePageController& controller = controllerWithProxies();
    controller.systemProxyViewModel()->useAt(1);
    listed = {{3, 20030}, {4, 20050}};
    controller.proxyListViewModel()->getProxyDetailList();
    QTRY_COMPARE(desktopProxySettings(), manualSettings(20050));
    QCOMPARE(controller.systemProxyViewModel()->activeProxyIndex(), 4);

    listed = {{3, 20030}};
    controller.proxyListViewModel()->getProxyDetailList();
    QTRY_COMPARE(desktopProxySettings(), _before);
    QCOMPARE(controller.systemProxyViewModel()->activeProxyIndex(), -1);
  }

  // After a crash the saved settings are still there: the marker shows, and "Stop using" puts
  // them back.
  void savedSettingsOutliveTheProcess() {
    controllerWithProxies().systemProxyViewModel()->useAt(0);
    cleanup();
    bind();
    SystemProxyViewModel& systemProxy =
        *InitialBinding::homePageController().systemProxyViewModel();
    QCOMPARE(systemProxy.activeProxyIndex(), 3);
    systemProxy.stopUsing();
    QCOMPARE(desktopProxySettings(), _before);
  }

  void aFailedChangePutsTheSettingsBack() {
    std::vector<ProxySettingValue> settings{{"proxy", "port", "8080"}};
    LocalStorage storage(_config.filePath("private.json"));
    auto backend = [&settings](bool fail) {
      auto made = std::make_unique<PrivateBackend>(settings);
      made->failUse = fail;
      return made;
    };
    SystemProxy refusing(
        storage, {[&] { return backend(true); }, [&](const QString&) { return backend(true); }});
    QCOMPARE(refusing.use(3, 20030), QStringLiteral("refused"));
    QCOMPARE(settings, (std::vector<ProxySettingValue>{{"proxy", "port", "8080"}}));
    QVERIFY(!refusing.activeProxyIndex());
    QVERIFY(!storage.getSystemProxyState());
  }

  // KDE's tools as stand-ins that keep each key in a file of its own, called as kwriteconfig5
  // and kreadconfig5 are: a key that was not set before is deleted again, not left empty.
  void kdeSettingsGoBackAndUnsetKeysGo() {
    const QString tools = _config.filePath("kde-tools");
    const QString keys = _config.filePath("kde-keys");
    QVERIFY(QDir().mkpath(tools) && QDir().mkpath(keys));
    // Arguments: --file F --group G --key K [VALUE | --delete]
    const QByteArray common = "#!/bin/sh\nset -eu\nkey=\"$KEYS/$2.$4.$6\"\n";
    const auto tool = [&](const QString& name, const QByteArray& body) {
      QFile file(tools + "/" + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(common + body);
      file.close();
      QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    };
    tool("kreadconfig5", "[ -f \"$key\" ] && cat \"$key\" || true\n");
    tool("kwriteconfig5",
         "if [ \"$7\" = --delete ]; then rm -f \"$key\"; else printf %s \"$7\" >\"$key\"; fi\n");
    qputenv("KEYS", keys.toUtf8());
    const QString before = keys + "/kioslaverc.Proxy Settings.httpProxy";
    {
      QFile earlier(before);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("http://proxy.example 3128");
    }
    const auto kde = [&] {
      return std::make_unique<KdeProxyBackend>(tools + "/kreadconfig5", tools + "/kwriteconfig5");
    };
    LocalStorage storage(_config.filePath("kde.json"));
    SystemProxy systemProxy(storage, {kde, [&](const QString&) { return kde(); }});

    QCOMPARE(systemProxy.use(3, 20030), QString());
    QDir keyFolder(keys);
    QCOMPARE(keyFolder.entryList(QDir::Files).size(), 4);
    QFile type(keys + "/kioslaverc.Proxy Settings.ProxyType");
    QVERIFY(type.open(QIODevice::ReadOnly));
    QCOMPARE(type.readAll(), QByteArray("1"));
    QFile socks(keys + "/kioslaverc.Proxy Settings.socksProxy");
    QVERIFY(socks.open(QIODevice::ReadOnly));
    QCOMPARE(socks.readAll(), QByteArray("socks://127.0.0.1 20030"));

    QCOMPARE(systemProxy.stopUsing(), QString());
    QCOMPARE(keyFolder.entryList(QDir::Files), QStringList{"kioslaverc.Proxy Settings.httpProxy"});
    QFile restored(before);
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), QByteArray("http://proxy.example 3128"));
  }

  void anUnsupportedDesktopChangesNothing() {
    LocalStorage storage(_config.filePath("unsupported.json"));
    SystemProxy none(storage, {[] { return nullptr; }, [](const QString&) { return nullptr; }});
    QCOMPARE(none.use(3, 20030), QStringLiteral("This desktop's proxy settings are not supported"));
    QVERIFY(!storage.getSystemProxyState());
    QCOMPARE(desktopProxySettings(), _before);
  }
};

QTEST_MAIN(TestSystemProxy)
#include "tst_system_proxy.moc"
