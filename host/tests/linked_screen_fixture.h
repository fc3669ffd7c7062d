#pragma once
// The fixture of the screen tests that run the real window (offscreen) with everything behind it
// real: the proxy core linked into this process, provider-sim as the account service, web API and
// upstream. A test class derives from it, calls launchApp() from initTestCase and resets _app in
// cleanupTestCase. The helpers act as a user (pointer, keys) or as a script (the control API).

#include <QGuiApplication>
#include <QNetworkProxy>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "app_window.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/macro.h"
#include "http/request_repository.h"
#include "linked_core_setup.h"
#include "loopback_port.h"
#include "main.h"
#include "provider_sim_process.h"
#include "screenshot.h"
#include "view_model/general_settings_view_model.h"
#include "view_model/proxy_list_view_model.h"

namespace qor::test {

inline qor::app::HomePageController& controller() {
  return qor::app::InitialBinding::homePageController();
}
inline qor::app::ProxyListViewModel& listViewModel() { return *controller().proxyListViewModel(); }

class LinkedScreenFixture : public QObject {
 protected:
  using Json = qor::app::Json;

  ProviderSimProcess _sim;
  DemoAccount _account;
  QTemporaryDir _dataDir;
  std::unique_ptr<qor::app::App> _app;
  QNetworkAccessManager _network;

  // One control-API call as a script makes it; the envelope's `data`, or nothing on failure.
  std::optional<Json> api(const QString& path, const QList<QPair<QString, QString>>& query = {}) {
    QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(qor::app::apiPort()).arg(path));
    QUrlQuery parameters;
    for (const auto& [key, value] : query) {
      parameters.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    parameters.addQueryItem(QStringLiteral("token"),
                            qor::app::InitialBinding::requestRepository().apiSecret());
    url.setQuery(parameters);
    std::unique_ptr<QNetworkReply> reply(_network.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) {
      qWarning("%s: no answer within 10 s", qPrintable(path));
      return std::nullopt;
    }
    const QByteArray body = reply->readAll();
    const Json answer = Json::parse(body.toStdString(), nullptr, false);
    if (!answer.is_object() || answer.value("code", 0) != 1) {
      qWarning("%s answered: %s", qPrintable(path), body.left(300).constData());
      return std::nullopt;
    }
    return answer["data"];
  }

  int addProxy(const QString& name, const QString& zone, const QString& country, int ipType,
               int multiply, int sessionTime = 10, int port = 0) {
    const Json config = {{"name", name.toStdString()},
                         {"zone", zone.toStdString()},
                         {"country", country.toStdString()},
                         {"state", ""},
                         {"city", ""},
                         {"asn", ""},
                         {"session_time", sessionTime},
                         {"ip_type", ipType},
                         {"port", port},
                         {"multiply", multiply},
                         {"proxy_url", _sim.upstream().toStdString()}};
    const auto added = api("/addProxy", {{"config", QString::fromStdString(config.dump())}});
    return added && added->is_object() ? added->value("index", -1) : -1;
  }

  QList<int> coreIndexes() {
    QList<int> indexes;
    for (const Json& proxy : proxies()) indexes.append(proxy.value("index", -1));
    return indexes;
  }

  // The core's list, as /getProxyDetailList gives it.
  Json proxies() {
    const auto list = api("/getProxyDetailList");
    if (!list || !list->is_object()) return Json::array();
    const Json found = (*list)["contact"]["proxies"];
    return found.is_array() ? found : Json::array();
  }

  void clearProxies() {
    QList<int> all = coreIndexes();
    if (all.isEmpty()) return;
    QStringList texts;
    for (int index : all) texts.append(QString::number(index));
    QVERIFY(api("/deleteProxy", {{"index", "[" + texts.join(", ") + "]"}}));
  }

  void click(QQuickItem* item) {
    QVERIFY(item);
    QVERIFY(item->isVisible());
    qor::test::click(*item);
  }

  void shoot(const QString& name) {
    QVERIFY(waitForNoToast());
    const QString failure = saveScreenshot(name);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

  // The text of the toast the window shows now (waiting for one); empty when none shows.
  QString shownToast() {
    QQuickItem* toast = findItem(*_app, QStringLiteral("toastText"));
    if (!toast || !QTest::qWaitFor([&] { return toast->isVisible(); }, 5000)) return {};
    return toast->property("text").toString();
  }

  void switchLanguage(const qor::app::LanguageModel& language) {
    controller().generalSettingsViewModel()->selectLanguage(language);
    QTest::qWait(50);
  }

  void type(const QString& field, const QString& text) { type(findItem(*_app, field), text); }

  void type(QQuickItem* input, const QString& text) {
    QVERIFY(input);
    click(input);
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClick(appWindow(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : text) {
      QTest::keyClick(appWindow(), character.toLatin1());
    }
  }

  // The window's table after a refresh that shows what the core holds now (an index may come
  // back for a new proxy, so the names are compared too).
  void refreshTable() {
    const auto expected = coreIndexes();
    QStringList names;
    for (const Json& proxy : proxies())
      names.append(QString::fromStdString(proxy.value("name", "")));
    listViewModel().getProxyDetailList();
    QTRY_VERIFY_WITH_TIMEOUT(rowIndexes() == expected && rowNames() == names, 5000);
    // The view makes its rows when it next lays itself out.
    QTRY_VERIFY(expected.isEmpty() || row(int(expected.size()) - 1));
  }

  QList<int> rowIndexes() const {
    QList<int> indexes;
    for (const qor::app::ProxyModel& proxy : listViewModel().proxyList())
      indexes.append(proxy.index);
    return indexes;
  }

  QStringList rowNames() const {
    QStringList names;
    for (const qor::app::ProxyModel& proxy : listViewModel().proxyList()) names.append(proxy.name);
    return names;
  }

  QQuickItem* row(int position) { return findItem(*_app, "proxyRow" + QString::number(position)); }
  QQuickItem* cell(int position, const QString& name) {
    QQuickItem* found = row(position);
    return found ? qor::test::findItemBelow(found, name) : nullptr;
  }
  QString cellText(int position, const QString& name) {
    QQuickItem* found = cell(position, name);
    return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
  }
  QObject* popup(const QString& name) { return qor::test::findObject(*_app, name); }
  bool popupOpen(const QString& name) {
    QObject* found = popup(name);
    return found && found->property("opened").toBool();
  }

  // What the simulator's echo host says of a plain request through the proxy port `port`
  // (what the upstream was asked for); null when it did not answer.
  Json echoThrough(int port) {
    QNetworkAccessManager through;
    through.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    std::unique_ptr<QNetworkReply> reply(through.get(QNetworkRequest(QUrl("http://ip.sim/"))));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return nullptr;
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
  }

  void openAccountMenu() {
    click(findItem(*_app, "accountEntry"));
    QTRY_VERIFY(findItem(*_app, "personalCenterView")->isVisible());
  }

  void signInFromTheDialog() {
    QTRY_VERIFY(popupOpen("loginView"));
    type("accountField", _account.username);
    type("passwordField", _account.password);
    click(findItem(*_app, "loginButton"));
    QTRY_VERIFY_WITH_TIMEOUT(controller().loginViewModel()->isLogin(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(portAnswers(qor::app::apiPort()), 10000);
  }

  static qor::app::LanguageModel english() {
    return {QStringLiteral("English"), QStringLiteral("en"), QString()};
  }
  static qor::app::LanguageModel chinese() {
    return {QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")};
  }

  // Starts provider-sim, the linked core and the App signed in, and waits until the core's list
  // has loaded. `deviceIp` stands for the machine's LAN address (any loopback address works).
  void launchApp(const QString& deviceIp = QStringLiteral("127.0.0.1")) {
    const QString failure = setUpLinkedCore(_sim, _dataDir, _account);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    _app = qor::app::App::launch({{}, [deviceIp] { return std::optional<QString>(deviceIp); }, {}});
    QVERIFY(_app);
    QTRY_VERIFY_WITH_TIMEOUT(appWindow() && appWindow()->isExposed(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(controller().loginViewModel()->isLogin(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(portAnswers(qor::app::apiPort()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!listViewModel().timerRunning(), 10000);
  }
};

}  // namespace qor::test
