// What a new user meets around the proxy table, in the real window (offscreen) with the real
// core and provider-sim behind it (linked_screen_fixture.h): toasts that let the pointer through,
// the words of the toasts and the batch-delete question, the core's refusals in Chinese, the row
// icons' tooltips, long regions and names, Escape and clicks outside, and the LAN form of the
// ports in the extract dialog. The App takes 127.0.0.2 for the machine's LAN address. Screenshots
// in English and Chinese go to <build>/screenshots for review.

#include <QClipboard>

#include "common/loading_overlay.h"
#include "http/request_repository.h"
#include "linked_screen_fixture.h"
#include "view_model/lan_access_view_model.h"
#include "view_model/login_view_model.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::listViewModel;

namespace {

const QString kLanAddress = QStringLiteral("127.0.0.2");

LoadingOverlay& overlay() { return InitialBinding::loadingOverlay(); }

}  // namespace

class TestScreenDetails : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  // A proxy with every field the test cares about; its index, or -1.
  int addProxyWith(const Json& fields) {
    Json config = {{"name", "p"},
                   {"zone", "qor"},
                   {"country", ""},
                   {"state", ""},
                   {"city", ""},
                   {"asn", ""},
                   {"session_time", 10},
                   {"ip_type", 1},
                   {"port", 0},
                   {"multiply", 1},
                   {"proxy_url", _sim.upstream().toStdString()}};
    config.update(fields);
    const auto added = api("/addProxy", {{"config", QString::fromStdString(config.dump())}});
    return added && added->is_object() ? added->value("index", -1) : -1;
  }

  // The toast that shows next (the one showing now may be older), as the window shows it.
  QString nextToast() {
    if (!QTest::qWaitFor([] { return overlay().toastVisible(); }, 5000)) return {};
    return overlay().toastText();
  }

  // A click now, even while a toast shows (the fixture's click waits for toasts to go).
  static void clickNow(QQuickItem* item) {
    QVERIFY(item && item->isVisible());
    QTest::mouseClick(qor::test::appWindow(), Qt::LeftButton, {}, qor::test::centreOf(*item));
  }

  // The tooltip of the cell `cell` in `rowItem` while it shows; null while none does.
  static QObject* shownTooltip(QQuickItem* rowItem, const char* cell) {
    const QString name = QString::fromLatin1(cell) + QStringLiteral("Tooltip");
    for (QObject* tooltip : rowItem->findChildren<QObject*>(name, Qt::FindChildrenRecursively)) {
      if (tooltip->property("visible").toBool()) return tooltip;
    }
    return nullptr;
  }

  static void pressEscape() { QTest::keyClick(qor::test::appWindow(), Qt::Key_Escape); }

  void openExtractOfRow(int position) {
    click(cell(position, "rowExtract"));
    QTRY_VERIFY(popupOpen("extractResultView"));
  }

  void closeExtract() {
    click(findItem(*_app, "extractClose"));
    QTRY_VERIFY(!popupOpen("extractResultView"));
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp(kLanAddress);
  }

  void cleanupTestCase() { _app.reset(); }

  void init() { switchLanguage(english()); }

  void cleanup() {
    overlay().dismiss();
    listViewModel().setShowExtractResult(false);
    controller().loginViewModel()->setShowPersonalCenter(false);
  }

  // "Copy all", then at once another format and "Copy all" again: the toast of the first copy
  // does not swallow the clicks, so the second copy is of the format picked. The spinner does
  // hold the pointer.
  void aToastLetsThePointerThrough() {
    clearProxies();
    QVERIFY(addProxyWith({{"name", "three"}, {"multiply", 3}}) >= 0);
    refreshTable();
    openExtractOfRow(0);
    listViewModel().setExportFormat(0);
    QGuiApplication::clipboard()->clear();
    clickNow(findItem(*_app, "exportCopyAll"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), listViewModel().exportText());
    QVERIFY(overlay().toastVisible());

    clickNow(findItem(*_app, "exportFormat1"));
    QCOMPARE(listViewModel().exportFormat(), 1);
    clickNow(findItem(*_app, "exportCopyAll"));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("socks5://127.0.0.1:"));
    QCOMPARE(QGuiApplication::clipboard()->text(), listViewModel().exportText());

    overlay().showLoading();
    clickNow(findItem(*_app, "exportFormat2"));
    QCOMPARE(listViewModel().exportFormat(), 1);
    overlay().hideLoading();
    closeExtract();
  }

  // "Switch IP" says which ports got a new exit IP, in both languages.
  void switchIpToastNamesThePorts() {
    clearProxies();
    QVERIFY(addProxyWith({{"name", "sticky"}, {"ip_type", 2}, {"multiply", 5}}) >= 0);
    QVERIFY(addProxyWith({{"name", "single"}, {"ip_type", 2}}) >= 0);
    refreshTable();
    const int port = listViewModel().proxyList()[0].port;
    const QString range = QStringLiteral("%1 - %2").arg(port).arg(port + 4);
    click(cell(0, "rowSwitchIp"));
    QCOMPARE(nextToast(), "New exit IP for ports " + range);
    click(cell(1, "rowSwitchIp"));
    QCOMPARE(nextToast(),
             QStringLiteral("New exit IP for port %1").arg(listViewModel().proxyList()[1].port));

    switchLanguage(chinese());
    click(cell(0, "rowSwitchIp"));
    QCOMPARE(nextToast(), QString::fromUtf8("端口 %1 已換上新的出口IP").arg(range));
    QCOMPARE(qor::test::saveScreenshot("switch_ip_toast_zh.png"), QString());
  }

  // The core's refusals stay English on the wire and show in Chinese, a value included.
  void coreRefusalsShowInTheUsersLanguage() {
    clearProxies();
    QVERIFY(addProxyWith({{"name", "nowhere"}, {"country", "zzzz"}}) >= 0);
    refreshTable();
    switchLanguage(chinese());
    RequestRepository& requests = InitialBinding::requestRepository();

    requests.changeProxyRequest(ignoreFailure, Json{{"index", 999}, {"name", "x"}, {"port", 29990}},
                                {});
    QCOMPARE(nextToast(), QString::fromUtf8("索引不存在"));
    QCOMPARE(qor::test::saveScreenshot("core_refusal_toast_zh.png"), QString());
    overlay().dismiss();
    requests.addProxyRequest(ignoreFailure, false, Json{{"multiply", "many"}}, {});
    QCOMPARE(nextToast(), QString::fromUtf8("配置無效"));
    overlay().dismiss();
    requests.addProxyRequest(ignoreFailure, false, Json{{"name", "no upstream"}, {"multiply", 1}},
                             {});
    QCOMPARE(nextToast(), QString::fromUtf8("缺少上游代理地址"));
    overlay().dismiss();

    // The provider's area service refuses the unknown country when its row is edited.
    click(cell(0, "rowEdit"));
    QCOMPARE(nextToast(), QString::fromUtf8("未知地區：ZZZZ"));
    QCOMPARE(qor::test::saveScreenshot("unknown_area_toast_zh.png"), QString());
    controller().changeProxyViewModel()->setShowDialog(false);

    switchLanguage(english());
    overlay().dismiss();
    requests.changeProxyRequest(ignoreFailure, Json{{"index", 999}, {"name", "x"}, {"port", 29990}},
                                {});
    QCOMPARE(nextToast(), QStringLiteral("index not exist"));
  }

  // The question names how many proxies go.
  void batchDeleteSaysHowMany() {
    clearProxies();
    for (const char* name : {"one", "two", "three"}) QVERIFY(addProxyWith({{"name", name}}) >= 0);
    refreshTable();
    click(cell(0, "rowCheckBox"));
    click(findItem(*_app, "batchDelete"));
    QTRY_VERIFY(popupOpen("batchDeleteDialog"));
    QCOMPARE(findItem(*_app, "batchDeleteDialogMessage")->property("text").toString(),
             QStringLiteral("Are you sure to delete 1 proxy?"));
    click(findItem(*_app, "batchDeleteDialogCancel"));
    QTRY_VERIFY(!popupOpen("batchDeleteDialog"));
    click(cell(2, "rowCheckBox"));
    switchLanguage(chinese());
    click(findItem(*_app, "batchDelete"));
    QTRY_VERIFY(popupOpen("batchDeleteDialog"));
    QCOMPARE(findItem(*_app, "batchDeleteDialogMessage")->property("text").toString(),
             QString::fromUtf8("是否確認刪除 2 個代理？"));
    shoot("batch_delete_question_zh.png");
    click(findItem(*_app, "batchDeleteDialogCancel"));
    QTRY_VERIFY(!popupOpen("batchDeleteDialog"));
    QCOMPARE(coreIndexes().size(), 3);
    listViewModel().deleteAllProxies();
    listViewModel().setIsSelectAll(false);
  }

  // Each icon's tooltip stands centred over its own icon.
  void rowTooltipsAreCentredOnTheirIcons() {
    clearProxies();
    for (const char* name : {"first", "second", "third"})
      QVERIFY(addProxyWith({{"name", name}}) >= 0);
    refreshTable();
    struct Icon {
      const char* name;
      const char* tooltip;
    };
    for (const Icon& icon : {Icon{"rowCopy", "Copy"}, Icon{"rowDelete", "Delete"},
                             Icon{"rowEdit", "Edit Configuration"}}) {
      QQuickItem* iconItem = cell(1, icon.name);
      QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*iconItem));
      QQuickItem* tooltip = cell(1, "rowTooltip");
      QTRY_VERIFY(tooltip->isVisible());
      QCOMPARE(tooltip->property("text").toString(), QString::fromLatin1(icon.tooltip));
      const qreal iconCentre = iconItem->mapToScene(QPointF(iconItem->width() / 2, 0)).x();
      const qreal tooltipCentre = tooltip->mapToScene(QPointF(tooltip->width() / 2, 0)).x();
      QVERIFY2(qAbs(iconCentre - tooltipCentre) <= 1,
               qPrintable(QStringLiteral("%1: icon at %2, tooltip at %3")
                              .arg(icon.name)
                              .arg(iconCentre)
                              .arg(tooltipCentre)));
      if (QString::fromLatin1(icon.name) == "rowDelete") shoot("row_tooltip_delete_en.png");
    }
    switchLanguage(chinese());
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, "rowEdit")));
    QTRY_VERIFY(cell(1, "rowTooltip")->isVisible());
    shoot("row_tooltip_edit_zh.png");
    QTest::mouseMove(qor::test::appWindow(), QPoint(5, 600));
  }

  // A region of three parts fits two lines whole; a longer one and a long name are cut and
  // show whole in a tooltip.
  void longRegionsAndNamesShowWhole() {
    clearProxies();
    const QString longName =
        QString(QStringLiteral("a-very-long-proxy-name ")).repeated(13).left(300);
    QVERIFY(addProxyWith({{"name", "la"},
                          {"country", "us"},
                          {"state", "california"},
                          {"city", "los angeles"}}) >= 0);
    QVERIFY(addProxyWith({{"name", longName.toStdString()},
                          {"country", "us"},
                          {"state", "north carolina"},
                          {"city", "winston salem and the whole piedmont triad region"}}) >= 0);
    refreshTable();

    QQuickItem* region = cell(0, "rowRegion");
    QCOMPARE(region->property("text").toString(), QStringLiteral("US-california-los angeles"));
    QCOMPARE(region->property("lineCount").toInt(), 2);
    QVERIFY(!region->property("truncated").toBool());

    QQuickItem* longRegion = cell(1, "rowRegion");
    QVERIFY(longRegion->property("truncated").toBool());
    QQuickItem* name = cell(1, "rowName");
    QVERIFY(name->property("truncated").toBool());
    QCOMPARE(name->property("text").toString(), longName);
    shoot("long_region_en.png");

    for (const char* cut : {"rowRegion", "rowName"}) {
      QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, cut)));
      QObject* shown = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((shown = shownTooltip(row(1), cut)) != nullptr, 3000);
      QCOMPARE(shown->property("text").toString(), cell(1, cut)->property("text").toString());
      if (QString::fromLatin1(cut) == "rowRegion") shoot("long_region_tooltip_en.png");
    }
    // The short row's region shows no tooltip: nothing of it is hidden.
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*region));
    QTest::qWait(600);
    QCOMPARE(shownTooltip(row(0), "rowRegion"), nullptr);
    switchLanguage(chinese());
    shoot("long_region_zh.png");
    QTest::mouseMove(qor::test::appWindow(), QPoint(5, 600));
  }

  // Escape closes a dialog or the account panel; a click outside closes the panel.
  void escapeAndClicksOutsideClose() {
    clearProxies();
    QVERIFY(addProxyWith({{"name", "one"}}) >= 0);
    refreshTable();
    openExtractOfRow(0);
    pressEscape();
    QTRY_VERIFY(!popupOpen("extractResultView"));
    QVERIFY(!listViewModel().showExtractResult());
    openExtractOfRow(0);  // and it opens again
    closeExtract();

    click(cell(0, "rowCheckBox"));
    click(findItem(*_app, "batchDelete"));
    QTRY_VERIFY(popupOpen("batchDeleteDialog"));
    pressEscape();
    QTRY_VERIFY(!popupOpen("batchDeleteDialog"));
    QCOMPARE(coreIndexes().size(), 1);  // Escape is no "Sure"
    listViewModel().deleteAllProxies();
    listViewModel().setIsSelectAll(false);

    LoginViewModel& login = *controller().loginViewModel();
    login.setShowPersonalCenter(true);
    QTRY_VERIFY(findItem(*_app, "personalCenterView")->isVisible());
    shoot("account_panel_en.png");
    click(cell(0, "rowName"));
    QTRY_VERIFY(!login.showPersonalCenter());
    login.setShowPersonalCenter(true);
    pressEscape();
    QTRY_VERIFY(!login.showPersonalCenter());
  }

  // With LAN access on, the extract dialog offers the ports at the LAN address too.
  void extractOffersTheLanAddressWhileLanAccessIsOn() {
    clearProxies();
    QVERIFY(addProxyWith({{"name", "two"}, {"multiply", 2}}) >= 0);
    refreshTable();
    const int port = listViewModel().proxyList()[0].port;
    openExtractOfRow(0);
    QVERIFY(!findItem(*_app, "exportHostRow")->isVisible());
    closeExtract();

    LanAccessViewModel& lan = *controller().lanAccessViewModel();
    lan.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(lan.enabled(), 5000);
    openExtractOfRow(0);
    QVERIFY(findItem(*_app, "exportHostRow")->isVisible());
    QCOMPARE(listViewModel().exportHosts(), QStringList({"127.0.0.1", kLanAddress}));
    listViewModel().setExportFormat(0);
    click(findItem(*_app, "exportHost1"));
    QCOMPARE(listViewModel().exportText(),
             QStringLiteral("%1:%2\n%1:%3\n").arg(kLanAddress).arg(port).arg(port + 1));
    QCOMPARE(findItem(*_app, "exportText")->property("text").toString(),
             listViewModel().exportText());
    shoot("extract_lan_en.png");
    switchLanguage(chinese());
    shoot("extract_lan_zh.png");
    closeExtract();

    lan.setEnabled(false);
    QTRY_VERIFY_WITH_TIMEOUT(!lan.enabled(), 5000);
    QCOMPARE(listViewModel().exportHosts(), QStringList({"127.0.0.1"}));
    QCOMPARE(listViewModel().exportHost(), 0);
  }
};

QTEST_MAIN(TestScreenDetails)
#include "tst_screen_details.moc"
