// The top bar, the personal centre and the language dialog in the running App against
// provider-sim: the account area before and after sign-in and sign-out, the language switch
// applied at once and at the next start, the language rows' hover, the window buttons' hover
// flags, the double click and the drag, Enter in the sign-in dialog and the recharge prompt.
#include <QStandardPaths>
#include <QStyleHints>
#include <QtTest>

#include "app_window.h"
#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/method_channel.h"
#include "language/translator.h"
#include "provider_sim_process.h"
#include "storage/local_storage.h"

using namespace qor::app;
using qor::test::click;
using qor::test::findItem;

class TestTopBar : public QObject {
  Q_OBJECT

  qor::test::ProviderSimProcess _sim;
  // Filled once in initTestCase; the sign-in tests type nothing and hand these credentials to the
  // view model.
  qor::test::DemoAccount _demo;
  std::unique_ptr<App> _app;
  // Names of the calls made on "s5_proxy_plugin", in order of arrival. The list is never cleared,
  // so comparing it as a whole works only before another test has signed in.
  QStringList _channelMethods;

  // Looks the item up anew on each call, because a relaunch replaces the App and a rebuilt list
  // replaces its rows. The result can be null while a view is not yet built.
  QQuickItem* item(const QString& name) { return findItem(*_app, name); }
  // Goes through findObject and not item(), since a QML popup is no QQuickItem. The result is used
  // unchecked, so the named object must exist even while it is hidden.
  bool popupShown(const QString& name) {
    return qor::test::findObject(*_app, name)->property("visible").toBool();
  }
  static HomePageController& controller() { return InitialBinding::homePageController(); }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(PreferencesFile::defaultPath());
    const auto demo = qor::test::demoAccount();
    QVERIFY(demo.has_value());
    _demo = *demo;
    QVERIFY(_sim.start());
    _sim.exportEndpoints();
    qor::MethodChannel(QStringLiteral("s5_proxy_plugin"))
        .setMethodCallHandler(
            [this](const QString& method, const QVariant&, const qor::MethodChannel::Reply& reply) {
              _channelMethods.append(method);
              if (method != QLatin1String("close")) reply(QString());
            });
    QVERIFY(qor::test::relaunch(_app));
  }

  void cleanupTestCase() { _app.reset(); }

  void accountAreaFollowsSignInAndOut() {
    LoginViewModel& login = *controller().loginViewModel();
    // Nothing stored: the dialog is up; its close icon closes it.
    QTRY_VERIFY(popupShown("loginView"));
    click(*item("loginClose"));
    QTRY_VERIFY(!login.showLoginView());
    QVERIFY(item("loginLink")->isVisible());
    QVERIFY(!item("accountEntry")->isVisible());

    click(*item("loginLink"));
    QTRY_VERIFY(popupShown("loginView"));
    login.setAccount(_demo.username);
    login.setPassword(_demo.password);
    // The dialog closes on the click itself, hence the plain check after it. The account area
    // changes only when the service has answered, so that check waits up to 10 seconds.
    click(*item("loginButton"));
    QVERIFY(!login.showLoginView());
    QTRY_VERIFY_WITH_TIMEOUT(item("accountEntry")->isVisible(), 10000);
    QVERIFY(!item("loginLink")->isVisible());
    QCOMPARE(item("accountName")->property("text").toString(), _demo.username);

    click(*item("accountEntry"));
    QTRY_VERIFY(item("personalCenterView")->isVisible());
    // The panel shows before its figures arrive, so the balance is waited for.
    QTRY_COMPARE(item("balanceText")->property("text").toString(), QStringLiteral("10.24 G"));
    // LAN access: the switch is there, off (no core answers here), and no secret is shown.
    QVERIFY(item("lanAccessSwitch")->isVisible());
    QVERIFY(!item("lanAccessSwitch")->property("checked").toBool());
    QVERIFY(!item("lanAccessSecret")->isVisible());
    click(*item("exitRow"));
    QTRY_VERIFY(!item("personalCenterView")->isVisible());
    QTRY_VERIFY(item("loginLink")->isVisible());
    QVERIFY(!item("accountEntry")->isVisible());
    // One "start" from the sign-in and one "close" from the sign-out. The exact list also shows
    // that closing the dialog unsigned calls nothing.
    QCOMPARE(_channelMethods, QStringList({"start", "close"}));
    // Signing out drops the stored login too, so the relaunch in the next test comes up signed
    // out.
    QVERIFY(!InitialBinding::localStorage().getLoginModel().has_value());
  }

  void languageSwitchAppliesAtOnceAndAtTheNextStart() {
    QCOMPARE(item("languageLabel")->property("text").toString(), QStringLiteral("English"));
    click(*item("languageSwitch"));
    // The null check comes first because the view may not exist yet; the macro evaluates the whole
    // expression again until it holds.
    QTRY_VERIFY(item("homeLanguageSelectView") && item("homeLanguageSelectView")->isVisible());
    QTRY_VERIFY(item("languageCell1"));
    click(*item("languageCell1"));

    QTRY_COMPARE(item("languageLabel")->property("text").toString(), QString::fromUtf8("中文"));
    // The bar shows the short "中文", while the stored entry carries the full name and both codes,
    // so the three are checked apart from the label.
    const auto stored = InitialBinding::localStorage().getLanguageModel();
    QVERIFY(stored.has_value());
    QCOMPARE(stored->languageCode, QStringLiteral("zh"));
    QCOMPARE(stored->countryCode, QStringLiteral("tw"));
    QCOMPARE(stored->name, QString::fromUtf8("中文繁體"));
    QVERIFY(item("homeLanguageSelectView")->isVisible());  // the dialog stays open
    const auto& languages = controller().generalSettingsViewModel()->languageList();
    QVERIFY(!languages[0].isSelected);
    QVERIFY(languages[1].isSelected);

    QVERIFY(qor::test::relaunch(_app));
    // Compared without waiting: the stored language must be in force as soon as the relaunch
    // returns.
    QCOMPARE(item("languageLabel")->property("text").toString(), QString::fromUtf8("中文"));
    QVERIFY(controller().generalSettingsViewModel()->languageList()[1].isSelected);
    QVERIFY(!controller().generalSettingsViewModel()->languageList()[0].isSelected);

    // Row 0 is English. Choosing it leaves row 1 unselected for the row test further down.
    controller().generalSettingsViewModel()->selectLanguageAt(0);
    QTRY_COMPARE(item("languageLabel")->property("text").toString(), QStringLiteral("English"));
  }

  void windowButtonsHoverAndBarDoubleClick() {
    QObject& hover = *controller().hoverManager();
    QQuickWindow* window = qor::test::appWindow();
    controller().loginViewModel()->setShowLoginView(false);  // the restart opened it again

    struct Button {
      // Object name of the button, the HoverManager property it sets, and its colour while
      // hovered.
      const char* name;
      const char* flag;
      QColor colour;
    };
    for (const Button& button : {Button{"minimizeButton", "minimizeHovered", QColor("#C8C8C8")},
                                 Button{"maximizeButton", "maximizeHovered", QColor("#C8C8C8")},
                                 Button{"closeButton", "closeHovered", QColor("red")}}) {
      QQuickItem* control = item(button.name);
      QTest::mouseMove(window, qor::test::centreOf(*control));
      QTRY_VERIFY2(hover.property(button.flag).toBool(), button.name);
      QCOMPARE(control->property("color").value<QColor>(), button.colour);
      // A point away from all three buttons, so the flag must fall and the resting colour return
      // before the next round.
      QTest::mouseMove(window, QPoint(600, 300));
      QTRY_VERIFY2(!hover.property(button.flag).toBool(), button.name);
      QCOMPARE(control->property("color").value<QColor>(), QColor("#4164F6"));
    }

    // A double click without moving never hands the pointer to the window manager's move,
    // which would swallow its second click.
    WindowUtil& util = *controller().windowUtil();
    QSignalSpy dragStarted(&util, &WindowUtil::windowDragStarted);
    QQuickItem* maximize = item("maximizeButton");
    // The icon shows what a click would do: "windowMaximize" while the window is normal,
    // "windowNormal" while it is maximized.
    QVERIFY(maximize->property("icon").toString().contains("windowMaximize"));
    // The point lies on the bar itself. It is counted from the window's top left corner, so the
    // same point serves again once the window is maximized.
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(400, 20));
    QTRY_VERIFY(util.maximized());
    QVERIFY(maximize->property("icon").toString().contains("windowNormal"));
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(400, 20));
    QTRY_VERIFY(!util.maximized());
    QVERIFY(maximize->property("icon").toString().contains("windowMaximize"));
    QCOMPARE(dragStarted.count(), 0);
  }

  // The move starts once the pressed pointer has gone the drag distance, and once per press.
  void barMovesTheWindowOnlyWhenDragged() {
    QQuickWindow* window = qor::test::appWindow();
    QSignalSpy dragStarted(controller().windowUtil(), &WindowUtil::windowDragStarted);
    // Read from the platform and not fixed, so the limit is tested exactly. With a distance of 10,
    // a move of 9 starts nothing, 10 starts the move, and going on to 20 in the same press adds no
    // second signal.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    const QPoint start(400, 20);

    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, start + QPoint(distance - 1, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(distance - 1, 0));
    QCOMPARE(dragStarted.count(), 0);

    // Late enough not to make a double click with the release before.
    const int afterDoubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    // The last argument is a delay in milliseconds before the press: an interval of 400 gives 500.
    QTest::mousePress(window, Qt::LeftButton, {}, start, afterDoubleClick);
    QTest::mouseMove(window, start + QPoint(distance, 0));
    QTest::mouseMove(window, start + QPoint(distance + 10, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(distance + 10, 0));
    QCOMPARE(dragStarted.count(), 1);
    // Had the two presses counted as a double click, the window would now be maximized.
    QVERIFY(!controller().windowUtil()->maximized());
  }

  // Only the row under the pointer is lit, also after a choice rebuilt the rows under it.
  void languageRowHoverFollowsThePointer() {
    QQuickWindow* window = qor::test::appWindow();
    controller().popMenuViewModel()->showLanguageSelectView();
    QTRY_VERIFY(item("homeLanguageSelectView") && item("homeLanguageSelectView")->isVisible());
    const auto lit = [this](const char* name) { return item(name)->property("hovered").toBool(); };

    using Rows = std::pair<const char*, const char*>;  // the row chosen, the other row
    for (const auto& [chosen, other] :
         {Rows{"languageCell1", "languageCell0"}, Rows{"languageCell0", "languageCell1"}}) {
      QTest::mouseMove(window, qor::test::centreOf(*item(chosen)));
      QTRY_VERIFY2(lit(chosen), chosen);
      click(*item(chosen));
      QTRY_VERIFY2(item(chosen)->property("isSelected").toBool(), chosen);
      QVERIFY2(!lit(other), other);

      QTest::mouseMove(window, qor::test::centreOf(*item(other)));
      QTRY_VERIFY2(lit(other), other);
      QTRY_VERIFY2(!lit(chosen), chosen);
      QCOMPARE(item(chosen)->property("color").value<QColor>(), QColor(Qt::white));
    }
    QVERIFY(QMetaObject::invokeMethod(qor::test::findObject(*_app, "languageDialog"), "close"));
  }

  // Return and keypad Enter in the password field sign in as the "Login" button does.
  void enterInThePasswordFieldSignsIn_data() {
    // Key and modifiers travel as plain ints and are cast back where the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }

  void enterInThePasswordFieldSignsIn() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    LoginViewModel& login = *controller().loginViewModel();
    QVERIFY(!login.isLogin());
    login.showLoginDialog();
    QTRY_VERIFY(popupShown("loginView"));
    login.setAccount(_demo.username);
    login.setPassword(_demo.password);
    // The key event goes to the window, which passes it to the item with the focus, so the field
    // must have that first.
    click(*item("passwordField"));
    QTRY_VERIFY(item("passwordField")->hasActiveFocus());

    QTest::keyClick(qor::test::appWindow(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!login.showLoginView());
    QTRY_VERIFY_WITH_TIMEOUT(login.isLogin(), 10000);
    // The next data row begins by checking that nobody is signed in.
    login.logout(&controller());
    QVERIFY(!login.isLogin());
  }

  // The prompt closes through its buttons only; "Sure" without a pay desk only closes it.
  void rechargePromptClosesThroughItsButtons() {
    LoginViewModel& login = *controller().loginViewModel();
    for (const char* button : {"rechargeDialogCancel", "rechargeDialogSure"}) {
      login.showRechargeDialog(QStringLiteral("Recharge now?"));
      QTRY_VERIFY(popupShown("rechargeDialog"));
      QQuickItem* message = item("rechargeDialogMessage");
      QVERIFY(message);
      QCOMPARE(message->property("text").toString(), QStringLiteral("Recharge now?"));
      // A click outside the prompt, which must leave it open.
      QTest::mouseClick(qor::test::appWindow(), Qt::LeftButton, {}, QPoint(20, 600));
      QVERIFY(popupShown("rechargeDialog"));

      QVERIFY2(item(button), button);
      click(*item(button));
      QTRY_VERIFY2(!popupShown("rechargeDialog"), button);
      // The view model's own flag has to fall as well; a popup that only hid itself would leave
      // the two out of step.
      QVERIFY2(!login.showRecharge(), button);
    }
  }
};

QTEST_MAIN(TestTopBar)
#include "tst_top_bar.moc"
