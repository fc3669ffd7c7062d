// What the proxy dialogs and the configuration editor refuse before anything reaches the core, in
// the real window (offscreen) with the real core and provider-sim behind it
// (linked_screen_fixture.h): a sticky session of 0 minutes, area text that names no area, no
// ports, and an edited list the core would refuse. Each refusal shows under its field and in a
// toast naming the field, and the core's list stays as it was. Screenshots in English and Chinese
// go to <build>/screenshots for review.

#include "common/loading_overlay.h"
#include "linked_screen_fixture.h"
#include "view_model/search_view_model.h"
#include "view_model/tutorial_view_model.h"

using namespace qor::app;
using qor::test::controller;
using qor::test::findItem;

class TestProxyFormRefusals : public qor::test::LinkedScreenFixture {
  Q_OBJECT

  QQuickItem* below(const QString& owner, const QString& name) {
    QQuickItem* found = findItem(*_app, owner);
    return found ? qor::test::findItemBelow(found, name) : nullptr;
  }

  // Whether the window shows `text` now.
  static bool showsText(const QString& text) {
    QQuickItem* found = qor::test::findItemWithText(qor::test::appWindow()->contentItem(), text);
    return found && found->isVisible();
  }

  void clearField(QQuickItem* input) {
    type(input, "");
    QTest::keyClick(qor::test::appWindow(), Qt::Key_Backspace);
  }

  void openCreateDialog() {
    click(findItem(*_app, "addNewPort"));
    QTRY_VERIFY(popupOpen("createProxyView"));
  }

  void closeCreateDialog() {
    click(findItem(*_app, "createClose"));
    QTRY_VERIFY(!popupOpen("createProxyView"));
  }

  void chooseSticky(const QString& prefix) {
    click(findItem(*_app, prefix + "SessionType"));
    QTRY_VERIFY(findItem(*_app, prefix + "SessionTypeItem1"));
    click(findItem(*_app, prefix + "SessionTypeItem1"));
    QTRY_VERIFY(below(prefix + "SessionTime", "sessionTimeInput")->isVisible());
  }

  // "Create Proxy Port" refuses with `toast`; the dialog stays open and the core holds nothing.
  void createRefused(const QString& toast) {
    click(findItem(*_app, "createProxyPort"));
    QCOMPARE(shownToast(), toast);
    QVERIFY(popupOpen("createProxyView"));
    QTest::qWait(300);  // a request sent anyway would have reached the core by now
    QCOMPARE(proxies().size(), std::size_t(0));
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    launchApp();
  }

  void cleanupTestCase() { _app.reset(); }

  void init() {
    switchLanguage(english());
    clearProxies();
    refreshTable();
  }

  // Sticky with 0 minutes would get a new exit IP on every connection.
  void createRefusesAStickySessionOfNoMinutes() {
    openCreateDialog();
    chooseSticky("create");
    const int height = popup("createProxyView")->property("height").toInt();
    type(below("createSessionTime", "sessionTimeInput"), "0");
    QTRY_VERIFY(showsText("A sticky session needs 1 to 120 minutes"));
    QVERIFY(popup("createProxyView")->property("height").toInt() > height);  // room for it
    createRefused("Session Time: A sticky session needs 1 to 120 minutes");
    shoot("create_session_time_refused_en.png");
    switchLanguage(chinese());
    QTRY_VERIFY(showsText(QString::fromUtf8("粘性會話需要1到120分鐘")));
    shoot("create_session_time_refused_zh.png");
    click(findItem(*_app, "createProxyPort"));
    QCOMPARE(shownToast(), QString::fromUtf8("會話時間：粘性會話需要1到120分鐘"));
    switchLanguage(english());

    // One minute more, and it is created.
    click(below("createSessionTime", "sessionTimePlus"));
    QTRY_VERIFY(!showsText("A sticky session needs 1 to 120 minutes"));
    click(findItem(*_app, "createProxyPort"));
    QTRY_VERIFY_WITH_TIMEOUT(!popupOpen("createProxyView"), 5000);
    QCOMPARE(proxies()[0].value("session_time", 0), 1);
  }

  void createRefusesNoPorts() {
    openCreateDialog();
    type("createProxyNumber", "0");
    QTRY_VERIFY(showsText("Proxy Number must be 1 to 1000"));
    createRefused("Proxy Number: Proxy Number must be 1 to 1000");
    switchLanguage(chinese());
    click(findItem(*_app, "createProxyPort"));
    QCOMPARE(shownToast(), QString::fromUtf8("代理數量：代理數量須為1到1000"));
    closeCreateDialog();
  }

  // Text that names no country is not sent; a country found by its name is, as its code.
  void createSendsOnlyAnAreaFromTheList() {
    openCreateDialog();
    QQuickItem* country = below("createCountry", "areaInput");
    type(country, "zzzz");
    QTRY_VERIFY(showsText("No matching area"));
    createRefused("Select Country/Region: No matching area");
    shoot("create_no_matching_area_en.png");
    switchLanguage(chinese());
    QTRY_VERIFY(showsText(QString::fromUtf8("沒有匹配的地區")));
    shoot("create_no_matching_area_zh.png");
    switchLanguage(english());

    // Part of a name: the list offers it, and Create asks for a pick.
    type(country, "germ");
    QQuickItem* countryList = findItem(*_app, "countryList");
    QTRY_VERIFY(countryList->isVisible());
    QQuickItem* firstRow = qor::test::findItemBelow(countryList, "areaCell0");
    QTRY_VERIFY(firstRow);
    QCOMPARE(controller().searchViewModel()->countryModels()->shown().size(), std::size_t(1));
    // A tap on the dialog beside its fields puts the list away.
    QObject* popup = qor::test::findObject(*_app, QStringLiteral("createProxyView"));
    QVERIFY(popup);
    auto* dialog = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(dialog);
    QTest::mouseClick(qor::test::appWindow(), Qt::LeftButton, {},
                      dialog->mapToScene(QPointF(dialog->width() - 40, 4)).toPoint());
    QTRY_VERIFY(!countryList->isVisible());
    createRefused("Select Country/Region: Pick an area from the list");

    // Picked, the field shows the row's text and the core gets the code.
    type(country, "germ");
    QTRY_VERIFY(countryList->isVisible());
    click(qor::test::findItemBelow(countryList, "areaCell0"));
    QTRY_COMPARE(controller().searchViewModel()->countryController(),
                 QStringLiteral("[DE]  Germany"));
    QTRY_COMPARE(country->property("text").toString(), QStringLiteral("[DE]  Germany"));
    QTRY_VERIFY_WITH_TIMEOUT(controller().searchViewModel()->stateList().size() > 1, 5000);
    type(below("createState", "areaInput"), "nowhere");
    QTRY_VERIFY(showsText("No matching area"));
    createRefused("Select State: No matching area");
    clearField(below("createState", "areaInput"));
    QTRY_VERIFY(!showsText("No matching area"));
    click(findItem(*_app, "createProxyPort"));
    QTRY_VERIFY_WITH_TIMEOUT(!popupOpen("createProxyView"), 5000);
    QCOMPARE(proxies()[0].value("country", ""), std::string("DE"));
  }

  // The edit dialog keeps the same rules; the core keeps what it had.
  void changeRefusesAStickySessionOfNoMinutes() {
    QVERIFY(addProxy("sticky", "qor", "us", 2, 1, 30) >= 0);
    refreshTable();
    click(cell(0, "rowEdit"));
    QTRY_VERIFY_WITH_TIMEOUT(popupOpen("changeProxyView"), 5000);
    QCOMPARE(controller().searchViewModel()->countryController(),
             QStringLiteral("[US]  United States"));
    type(below("changeSessionTime", "sessionTimeInput"), "0");
    QTRY_VERIFY(showsText("A sticky session needs 1 to 120 minutes"));
    click(findItem(*_app, "changeSave"));
    QCOMPARE(shownToast(), QStringLiteral("Session Time: A sticky session needs 1 to 120 minutes"));
    QVERIFY(popupOpen("changeProxyView"));
    QTest::qWait(300);
    QCOMPARE(proxies()[0].value("session_time", 0), 30);
    shoot("change_session_time_refused_en.png");
    click(findItem(*_app, "changeClose"));
    QTRY_VERIFY(!popupOpen("changeProxyView"));
  }

  // A value the core would refuse as "config is invalid" is named with its proxy.
  void editorNamesTheProxyAndTheField() {
    const int index = addProxy("edited", "qor", "", 1, 2);
    QVERIFY(index >= 0);
    click(findItem(*_app, "configSettingIcon"));
    QTRY_VERIFY(controller().showConfigSetting());
    TutorialViewModel& tutorial = *controller().tutorialViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(tutorial.configText().contains("edited"), 10000);
    Json edited = Json::parse(tutorial.configText().toStdString());
    edited["proxies"][0]["multiply"] = 5000;
    QQuickItem* editor = findItem(*_app, "configEditor")->property("editor").value<QQuickItem*>();
    QVERIFY(editor);
    editor->setProperty("text", QString::fromStdString(edited.dump(5)));
    QTRY_VERIFY(tutorial.configText().contains("5000"));
    const Json before = proxies();
    click(findItem(*_app, "configSave"));
    QCOMPARE(shownToast(), QStringLiteral("Proxy %1: multiply must be 0 to 1000").arg(index));
    QVERIFY(controller().showConfigSetting());
    QCOMPARE(proxies().dump(), before.dump());
    switchLanguage(chinese());
    click(findItem(*_app, "configSave"));
    QCOMPARE(shownToast(), QString::fromUtf8("代理%1：multiply須為0到1000").arg(index));
    controller().setShowConfigSetting(false);
  }
};

QTEST_MAIN(TestProxyFormRefusals)
#include "tst_proxy_form_refusals.moc"
