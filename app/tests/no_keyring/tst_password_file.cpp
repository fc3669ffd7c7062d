// No Secret Service on the session bus (private_session.sh without --keyring): the password
// stays in the owner-only preferences file, and the account panel says so once.
#include <QtTest>

#include "keyring_fixture.h"

using namespace qor::app;
using qor::test::KeyringFixture;

// Signs in once with no keyring, then restarts on the same preferences file, checking where the
// password is kept and whether the notice shows. The tests share one container and one file, set
// up once for the class, so their order matters: the second needs the sign-in and the visible
// notice that the first leaves.
class TestPasswordFile : public QObject {
  Q_OBJECT

  KeyringFixture _fixture;

 private slots:
  void initTestCase() {
    _fixture.bind();
    QFile::remove(PreferencesFile::defaultPath());
  }

  void cleanupTestCase() { KeyringFixture::release(); }

  void signInKeepsTheWholeRecordInTheFileAndSaysSo() {
    QVERIFY(KeyringFixture::signInFromTheDialog());

    QVERIFY(InitialBinding::signInVault().passwordInFile());
    QVERIFY(!InitialBinding::localStorage().passwordInKeyring());
    QCOMPARE(InitialBinding::localStorage().getLoginModel(), KeyringFixture::signInRecord());
    QVERIFY(KeyringFixture::preferencesOnDisk().contains(qor::test::kStoredPwd.toUtf8()));
    // "Readable only by you", as the notice says.
    QVERIFY(!(QFile::permissions(PreferencesFile::defaultPath()) &
              (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    QVERIFY(InitialBinding::homePageController().loginViewModel()->showPasswordFileNotice());
  }

  void theNoticeOnceDismissedStaysAwayAfterARestart() {
    LoginViewModel* login = InitialBinding::homePageController().loginViewModel();
    QVERIFY(login->showPasswordFileNotice());
    login->dismissPasswordFileNotice();
    QVERIFY(!login->showPasswordFileNotice());

    QVERIFY(_fixture.restartSignedIn());
    // restartSignedIn() empties the list first, so this one entry was sent by the restart.
    QCOMPARE(_fixture.sentPasswords, QStringList{qor::test::kPassword});
    // The restart released the old container, so the view model is fetched anew.
    login = InitialBinding::homePageController().loginViewModel();
    // Sign-in can finish before the password's place is settled; checking the notice sooner could
    // pass too early.
    QTRY_VERIFY_WITH_TIMEOUT(InitialBinding::signInVault().passwordInFile(), 10000);
    QVERIFY(!login->showPasswordFileNotice());
  }
};

QTEST_MAIN(TestPasswordFile)
#include "tst_password_file.moc"
