// The proxy manager screen in the real window (offscreen) with the real core and provider-sim
// behind it (linked_screen_fixture.h). Proxies are added through the control API as a script
// would; the test then works the table with the pointer and checks what the core holds and what
// the upstream sees. Screenshots of each state in English and Chinese go to <build>/screenshots
// for review.

#include <QClipboard>
#include <QDesktopServices>
#include <QNetworkProxy>
#include <QWindow>

#include "common/loading_overlay.h"
#include "link_catcher.h"
#include "linked_screen_fixture.h"
#include "s5_proxy_plugin.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;
using qor::test::LinkCatcher;
using qor::test::listViewModel;

class TestProxyManagerScreen : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  // What the upstream says of the session that a request through `port` got.
  QString sessionSeenThrough(int port) {
    const Json answer = echoThrough(port);
    return answer.is_object() ? QString::fromStdString(answer.value("session", "")) : QString();
  }

  // Rotating without a country, sticky in the US over ten ports, an ISP proxy in Germany.
  void addMixedProxies() {
    clearProxies();
    QVERIFY(addProxy("office", "qor", "", 1, 1) >= 0);
    QVERIFY(addProxy("crawler", "qor", "us", 2, 10) >= 0);
    QVERIFY(addProxy("shop", "isp", "de", 2, 3) >= 0);
    refreshTable();
  }

  QQuickItem* below(const QString& owner, const QString& name) {
    QQuickItem* found = findItem(*_app, owner);
    return found ? qor::test::findItemBelow(found, name) : nullptr;
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void init() { switchLanguage({QStringLiteral("English"), QStringLiteral("en"), QString()}); }

  void tableShowsWhatTheCoreHolds() {
    addMixedProxies();
    QCOMPARE(cellText(0, "rowName"), QStringLiteral("office"));
    // Ports: one, or the first and last of the range.
    const Json list = proxies();
    const int crawlerPort = list[1].value("port", 0);
    QCOMPARE(cellText(0, "rowPorts"), QString::number(list[0].value("port", 0)));
    QCOMPARE(cellText(1, "rowPorts"),
             QStringLiteral("%1 - %2").arg(crawlerPort).arg(crawlerPort + 9));
    // Region: the country or "Random", and the flag or the peer image.
    QCOMPARE(cellText(0, "rowRegion"), QStringLiteral("Random"));
    QVERIFY(cell(0, "rowFlag")->property("source").toString().endsWith("peer.svg"));
    QCOMPARE(cellText(1, "rowRegion"), QStringLiteral("US"));
    QVERIFY(cell(1, "rowFlag")->property("source").toString().endsWith("country/us.svg"));
    // Product and session texts; "Switch IP" on sticky rows only.
    QCOMPARE(cellText(0, "rowProduct"), QStringLiteral("Residential Proxies"));
    QCOMPARE(cellText(2, "rowProduct"), QStringLiteral("ISP Proxies"));
    QCOMPARE(cellText(0, "rowSession"), QStringLiteral("Rotating"));
    QCOMPARE(cellText(1, "rowSession"), QStringLiteral("Sticky"));
    QVERIFY(!cell(0, "rowSwitchIp")->isVisible());
    QVERIFY(cell(1, "rowSwitchIp")->isVisible());
    QVERIFY(!findItem(*_app, "proxyListEmpty")->isVisible());
    QVERIFY(!findItem(*_app, "batchDelete")->isVisible());
    shoot("proxy_table_en.png");
    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    QCOMPARE(cellText(1, "rowSession"), QString::fromUtf8("粘性"));
    shoot("proxy_table_zh.png");
  }

  // The pointer over row 1's copy icon: "Copy" over that row only; the table tooltips follow.
  void iconTooltipsShowOverTheirOwnRow() {
    addMixedProxies();
    struct Icon {
      const char* name;
      const char* tooltip;
    };
    for (const Icon& icon : {Icon{"rowCopy", "Copy"}, Icon{"rowDelete", "Delete"},
                             Icon{"rowEdit", "Edit Configuration"}}) {
      QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, icon.name)));
      QTRY_VERIFY(cell(1, "rowTooltip")->isVisible());
      QCOMPARE(cellText(1, "rowTooltip"), QString::fromLatin1(icon.tooltip));
      QVERIFY(!cell(0, "rowTooltip")->isVisible());
      QVERIFY(!cell(2, "rowTooltip")->isVisible());
    }
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, "rowCopy")));
    shoot("proxy_row_hover_en.png");
    // Leaving the icon hides it.
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, "rowName")));
    QTRY_VERIFY(!cell(1, "rowTooltip")->isVisible());
    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    QTest::mouseMove(qor::test::appWindow(), qor::test::centreOf(*cell(1, "rowEdit")));
    QTRY_VERIFY(cell(1, "rowTooltip")->isVisible());
    shoot("proxy_row_hover_zh.png");
    QTest::mouseMove(qor::test::appWindow(), QPoint(5, 600));
  }

  // A proxy a script adds shows when the user comes back to the window.
  void scriptedProxyShowsWhenTheWindowIsActivated() {
    clearProxies();
    refreshTable();
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    QTRY_VERIFY(!qor::test::appWindow()->isActive());
    const int added = addProxy("scripted", "qor", "", 1, 2);
    QVERIFY(added >= 0);
    QTest::qWait(200);
    QVERIFY(rowIndexes().isEmpty());  // nothing asked for it yet
    qor::test::appWindow()->requestActivate();
    QTRY_COMPARE(rowIndexes(), QList<int>{added});
    QTRY_COMPARE(cellText(0, "rowName"), QStringLiteral("scripted"));
  }

  void tickAndBatchDeleteAfterConfirmation() {
    addMixedProxies();
    const QList<int> indexes = rowIndexes();
    click(cell(0, "rowCheckBox"));
    click(cell(2, "rowCheckBox"));
    QTRY_VERIFY(findItem(*_app, "batchDelete")->isVisible());
    QVERIFY(listViewModel().proxyList()[0].isSelected && listViewModel().proxyList()[2].isSelected);

    // "Cancel" keeps everything.
    click(findItem(*_app, "batchDelete"));
    QTRY_VERIFY(popupOpen("batchDeleteDialog"));
    shoot("batch_delete_confirm_en.png");
    click(findItem(*_app, "batchDeleteDialogCancel"));
    QTRY_VERIFY(!popupOpen("batchDeleteDialog"));
    QCOMPARE(coreIndexes(), indexes);

    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    click(findItem(*_app, "batchDelete"));
    QTRY_VERIFY(popupOpen("batchDeleteDialog"));
    shoot("batch_delete_confirm_zh.png");
    click(findItem(*_app, "batchDeleteDialogSure"));
    QTRY_COMPARE_WITH_TIMEOUT(coreIndexes(), QList<int>{indexes[1]}, 5000);
    QTRY_COMPARE(rowIndexes(), QList<int>{indexes[1]});
    QTRY_VERIFY(!findItem(*_app, "batchDelete")->isVisible());
  }

  void selectAllTicksEveryRowAndClearsAgain() {
    addMixedProxies();
    QQuickItem* box = findItem(*_app, "selectAllBox");
    click(box);
    QTRY_VERIFY(listViewModel().isSelectAll());
    QCOMPARE(listViewModel().selectedProxyList().size(), std::size_t(3));
    for (int position = 0; position < 3; ++position) {
      QVERIFY(cell(position, "rowCheckBox")->property("checked").toBool());
    }
    QVERIFY(findItem(*_app, "batchDelete")->isVisible());
    click(box);
    QTRY_VERIFY(!listViewModel().isSelectAll());
    QVERIFY(listViewModel().selectedProxyList().empty());
    QVERIFY(!cell(1, "rowCheckBox")->property("checked").toBool());
    QVERIFY(!findItem(*_app, "batchDelete")->isVisible());
  }

  void deleteIconDeletesAtOnce() {
    addMixedProxies();
    const QList<int> indexes = rowIndexes();
    click(cell(1, "rowDelete"));
    QTRY_COMPARE_WITH_TIMEOUT(coreIndexes(), (QList<int>{indexes[0], indexes[2]}), 5000);
    QTRY_COMPARE(rowIndexes(), (QList<int>{indexes[0], indexes[2]}));
    QVERIFY(!popupOpen("batchDeleteDialog"));
    // The deleted row took its "delete" tooltip with it.
    HoverManager& hover = *controller().hoverManager();
    QVERIFY(!hover.property("deleteHovered").toBool());
    QVERIFY(!cell(1, "rowTooltip")->isVisible());
  }

  void copyMakesANewProxyOnNewPorts() {
    addMixedProxies();
    const Json before = proxies();
    click(cell(1, "rowCopy"));
    // Beside a full parallel test run the copy's add has been seen to take longer than 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(coreIndexes().size(), 4, 15000);
    QTRY_COMPARE(rowIndexes().size(), 4);
    const Json copy = proxies()[3];
    QCOMPARE(copy.value("name", ""), before[1].value("name", ""));
    // The App's record holds the country in upper case, and so sends it.
    QCOMPARE(QString::fromStdString(copy.value("country", "")),
             QString::fromStdString(before[1].value("country", "")).toUpper());
    QCOMPARE(copy.value("multiply", 0), 10);
    QVERIFY(copy.value("index", -1) != before[1].value("index", -1));
    for (const Json& old : before) {
      const int start = old.value("port", 0), end = start + old.value("multiply", 1);
      QVERIFY(copy.value("port", 0) >= end || copy.value("port", 0) + 10 <= start);
    }
  }

  // The sticky row's "Switch IP": the next connection reaches the upstream with a new session.
  void switchIpGivesTheUpstreamANewSession() {
    addMixedProxies();
    const int port = listViewModel().proxyList()[1].port;
    const QString first = sessionSeenThrough(port);
    QVERIFY2(!first.isEmpty(), "the echo host named no session");
    QCOMPARE(sessionSeenThrough(port), first);  // sticky: the same until switched
    click(cell(1, "rowSwitchIp"));
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::loadingOverlay().toastVisible(), 5000);
    QCOMPARE(InitialBinding::loadingOverlay().toastText(),
             QStringLiteral("New exit IP for ports %1 - %2").arg(port).arg(port + 9));
    const QString second = sessionSeenThrough(port);
    QVERIFY(!second.isEmpty());
    QVERIFY2(second != first, qPrintable(first + " stayed"));
  }

  void extractDialogShowsCopiesAndOpensTheLink() {
    addMixedProxies();
    const int index = rowIndexes()[2];
    click(cell(2, "rowExtract"));
    QTRY_VERIFY(popupOpen("extractResultView"));
    const QString link = findItem(*_app, "extractLink")->property("text").toString();
    const QString base =
        QStringLiteral("http://127.0.0.1:%1/extract?index=%2").arg(apiPort()).arg(index);
    QVERIFY2(link.startsWith(base), qPrintable(link));
    // The link works: the core lists the proxy's three addresses.
    std::unique_ptr<QNetworkReply> reply(_network.get(QNetworkRequest(QUrl(link))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->readAll().trimmed().split('\n').size(), 3);
    shoot("extract_dialog_en.png");

    // "Copy Link", twice: the clipboard holds the link and the toast shows over the dialog.
    for (int time = 0; time < 2; ++time) {
      QGuiApplication::clipboard()->clear();
      click(findItem(*_app, "extractCopyLink"));
      QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);
      QTRY_VERIFY(findItem(*_app, "toastText")->isVisible());
      QCOMPARE(findItem(*_app, "toastText")->property("text").toString(),
               QStringLiteral("Copy success!"));
    }
    QVERIFY(popupOpen("extractResultView"));

    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QTRY_VERIFY_WITH_TIMEOUT(!InitialBinding::loadingOverlay().toastVisible(), 3000);
    click(findItem(*_app, "extractOpenLink"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(link)});
    QVERIFY(popupOpen("extractResultView"));

    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    shoot("extract_dialog_zh.png");
    click(findItem(*_app, "extractClose"));
    QTRY_VERIFY(!popupOpen("extractResultView"));
  }

  // Edit a sticky 30-minute proxy: the dialog opens on its values; saved as rotating, the core
  // holds the change and no session time.
  void changeDialogEditsAProxy() {
    clearProxies();
    QVERIFY(addProxy("sticky", "qor", "us", 2, 10, 30) >= 0);
    refreshTable();
    click(cell(0, "rowEdit"));
    QTRY_VERIFY_WITH_TIMEOUT(popupOpen("changeProxyView"), 5000);
    QCOMPARE(popup("changeProxyView")->property("height").toInt(), 420);
    const int port = listViewModel().proxyList()[0].port;
    QCOMPARE(findItem(*_app, "changePorts")->property("text").toString(),
             QStringLiteral("%1 - %2").arg(port).arg(port + 9));
    QCOMPARE(below("changeSessionTime", "sessionTimeInput")->property("text").toString(), "30");
    QCOMPARE(below("changeSessionType", "selectTitle")->property("text").toString(), "Sticky");
    QCOMPARE(controller().searchViewModel()->countryController(),
             QStringLiteral("[US]  United States"));
    shoot("change_dialog_sticky_en.png");
    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    shoot("change_dialog_sticky_zh.png");
    switchLanguage({QStringLiteral("English"), QStringLiteral("en"), QString()});

    type(findItem(*_app, "changeName"), "renamed");
    click(findItem(*_app, "changeSessionType"));
    QTRY_VERIFY(findItem(*_app, "changeSessionTypeItem0"));
    click(findItem(*_app, "changeSessionTypeItem0"));
    QTRY_COMPARE(popup("changeProxyView")->property("height").toInt(), 380);
    click(findItem(*_app, "changeSave"));
    QTRY_VERIFY_WITH_TIMEOUT(!popupOpen("changeProxyView"), 5000);
    const Json changed = proxies();
    QCOMPARE(changed[0].value("name", ""), std::string("renamed"));
    QCOMPARE(changed[0].value("ip_type", 0), 1);
    QCOMPARE(changed[0].value("port", 0), port);
    QCOMPARE(changed[0].value("multiply", 0), 10);
    QTRY_COMPARE(cellText(0, "rowName"), QStringLiteral("renamed"));

    // A proxy without a session time shows the last one this dialog saw (30), also as sticky.
    QVERIFY(addProxy("timeless", "qor", "", 1, 1, 0) >= 0);
    refreshTable();
    click(cell(1, "rowEdit"));
    QTRY_VERIFY_WITH_TIMEOUT(popupOpen("changeProxyView"), 5000);
    QCOMPARE(popup("changeProxyView")->property("height").toInt(), 380);
    QCOMPARE(controller().changeProxyViewModel()->sessionTimeController(), QStringLiteral("30"));
    click(findItem(*_app, "changeClose"));
    QTRY_VERIFY(!popupOpen("changeProxyView"));
  }

  // The proxy went while its dialog was open: the core's refusal shows and the dialog stays.
  void changeOfADeletedProxyKeepsTheDialog() {
    clearProxies();
    QVERIFY(addProxy("gone", "qor", "", 1, 1) >= 0);
    refreshTable();
    click(cell(0, "rowEdit"));
    QTRY_VERIFY_WITH_TIMEOUT(popupOpen("changeProxyView"), 5000);
    clearProxies();
    click(findItem(*_app, "changeSave"));
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::loadingOverlay().toastVisible(), 5000);
    QCOMPARE(InitialBinding::loadingOverlay().toastText(), QStringLiteral("index not exist"));
    QVERIFY(popupOpen("changeProxyView"));
    click(findItem(*_app, "changeClose"));
    QTRY_VERIFY(!popupOpen("changeProxyView"));
  }

  void addNewPortOpensTheCreateDialog() {
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
    QCOMPARE(popup("createProxyView")->property("height").toInt(), 400);
    click(findItem(*_app, "createClose"));
    QTRY_VERIFY(!popupOpen("createProxyView"));
  }

  // A rotating proxy of three ports, typed and sent from the dialog as a user would.
  void createDialogAddsARotatingProxy() {
    clearProxies();
    refreshTable();
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
    shoot("create_dialog_rotating_en.png");
    type("createName", "typed");
    type("createProxyNumber", "3");
    click(findItem(*_app, "createProxyPort"));
    QTRY_VERIFY_WITH_TIMEOUT(!popupOpen("createProxyView"), 5000);
    const Json created = proxies();
    QCOMPARE(created.size(), std::size_t(1));
    QCOMPARE(created[0].value("name", ""), std::string("typed"));
    QCOMPARE(created[0].value("multiply", 0), 3);
    QCOMPARE(created[0].value("ip_type", 0), 1);
    QTRY_COMPARE(rowIndexes().size(), 1);
  }

  // A proxy of no ports is refused: the text shows and the form stays as it was.
  void createDialogKeepsTheFormOnARefusal() {
    clearProxies();
    refreshTable();
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
    type("createName", "none");
    type("createProxyNumber", "0");
    click(findItem(*_app, "createProxyPort"));
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::loadingOverlay().toastVisible(), 5000);
    QCOMPARE(InitialBinding::loadingOverlay().toastText(),
             QStringLiteral("Proxy Number: Proxy Number must be 1 to 1000"));
    QVERIFY(popupOpen("createProxyView"));
    QCOMPARE(findItem(*_app, "createName")->property("text").toString(), QStringLiteral("none"));
    QVERIFY(proxies().empty());
    click(findItem(*_app, "createClose"));
    QTRY_VERIFY(!popupOpen("createProxyView"));
  }

  // The create dialog in Chinese: rotating, sticky, a country list open, a selector open.
  void createDialogScreensInChinese() {
    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
    shoot("create_dialog_rotating_zh.png");
    click(findItem(*_app, "createSessionType"));
    QTRY_VERIFY(findItem(*_app, "createSessionTypeItem1"));
    shoot("create_selector_open_zh.png");
    click(findItem(*_app, "createSessionTypeItem1"));
    QTRY_COMPARE(popup("createProxyView")->property("height").toInt(), 450);
    shoot("create_dialog_sticky_zh.png");
    type(below("createCountry", "areaInput"), "d");
    QTRY_VERIFY(findItem(*_app, "countryList")->isVisible());
    shoot("create_country_list_zh.png");
    click(findItem(*_app, "createClose"));
    QTRY_VERIFY(!popupOpen("createProxyView"));
  }

  // Country, state and city picked from the lists, sticky for 30 minutes: the upstream sees them.
  void createDialogTargetsAreaAndSession() {
    clearProxies();
    refreshTable();
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
    type("createName", "targeted");
    // Country: typing filters the list by code; a pick loads the country's states.
    type(below("createCountry", "areaInput"), "us");
    QQuickItem* countryList = findItem(*_app, "countryList");
    QTRY_VERIFY(countryList->isVisible());
    QTRY_VERIFY(qor::test::findItemBelow(countryList, "areaCell0"));
    shoot("create_country_list_en.png");
    click(qor::test::findItemBelow(countryList, "areaCell0"));
    QTRY_COMPARE(controller().searchViewModel()->countryController(),
                 QStringLiteral("[US]  United States"));
    QTRY_VERIFY_WITH_TIMEOUT(controller().searchViewModel()->stateList().size() > 1, 5000);
    click(below("createState", "areaInput"));
    QQuickItem* stateList = findItem(*_app, "stateList");
    QTRY_VERIFY(stateList->isVisible() && qor::test::findItemBelow(stateList, "areaCell1"));
    click(qor::test::findItemBelow(stateList, "areaCell1"));
    const QString state = controller().searchViewModel()->stateController();
    QVERIFY(!state.isEmpty() && state != "Random");
    QTRY_VERIFY(controller().searchViewModel()->cityList().size() > 1);
    click(below("createCity", "areaInput"));
    QQuickItem* cityList = findItem(*_app, "cityList");
    QTRY_VERIFY(cityList->isVisible() && qor::test::findItemBelow(cityList, "areaCell1"));
    click(qor::test::findItemBelow(cityList, "areaCell1"));
    const QString city = controller().searchViewModel()->cityController();
    QVERIFY(!city.isEmpty() && city != "Random");
    // Sticky, 30 minutes.
    click(findItem(*_app, "createSessionType"));
    QTRY_VERIFY(findItem(*_app, "createSessionTypeItem1"));
    shoot("create_selector_open_en.png");
    click(findItem(*_app, "createSessionTypeItem1"));
    QTRY_COMPARE(popup("createProxyView")->property("height").toInt(), 450);
    type("sessionTimeInput", "30");
    shoot("create_dialog_sticky_en.png");
    click(findItem(*_app, "createProxyPort"));
    QTRY_VERIFY_WITH_TIMEOUT(!popupOpen("createProxyView"), 5000);

    const Json created = proxies();
    QCOMPARE(created.size(), std::size_t(1));
    QCOMPARE(created[0].value("session_time", 0), 30);
    QCOMPARE(QString::fromStdString(created[0].value("state", "")), state);
    // Through its port, the upstream names the area and the session time it was asked for.
    const Json echo = echoThrough(created[0].value("port", 0));
    QVERIFY(echo.is_object());
    QCOMPARE(QString::fromStdString(echo.value("country", "")).toUpper(), QStringLiteral("US"));
    QCOMPARE(QString::fromStdString(echo.value("city", "")).toLower(), city.toLower());
    QCOMPARE(echo.value("session_time", 0), 30);
  }

  void helpIconsOpenTheirPages() {
    click(findItem(*_app, "tutorialIcon"));
    QTRY_VERIFY(controller().showTutorialPage());
    QVERIFY(findItem(*_app, "tutorialPage")->isVisible());
    click(findItem(*_app, "tutorialBack"));
    QTRY_VERIFY(!controller().showTutorialPage());
    click(findItem(*_app, "configSettingIcon"));
    QTRY_VERIFY(controller().showConfigSetting());
    controller().setShowConfigSetting(false);
  }

  void emptyTableInvitesToAddAPort() {
    clearProxies();
    refreshTable();
    QVERIFY(findItem(*_app, "proxyListEmpty")->isVisible());
    QVERIFY(findItem(*_app, "selectAllBox")->isVisible());
    click(findItem(*_app, "selectAllBox"));
    QVERIFY(listViewModel().selectedProxyList().empty());
    QVERIFY(!findItem(*_app, "batchDelete")->isVisible());
    click(findItem(*_app, "selectAllBox"));
    shoot("proxy_table_empty_en.png");
    switchLanguage({QString::fromUtf8("繁體中文"), QStringLiteral("zh"), QStringLiteral("tw")});
    QCOMPARE(findItem(*_app, "proxyListEmpty")->property("text").toString(),
             QString::fromUtf8("還沒有代理端口。點擊「添加新端口」創建一個。"));
    shoot("proxy_table_empty_zh.png");
  }
};

QTEST_MAIN(TestProxyManagerScreen)
#include "tst_proxy_manager_screen.moc"
