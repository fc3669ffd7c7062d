// The account password in the desktop's keyring: a private session bus with an unlocked
// gnome-keyring (private_session.sh --keyring) answers as the Secret Service.
#include <QtTest>

#include "keyring_fixture.h"
#include "storage/keychain_secret_store.h"

using namespace qor::app;
using qor::test::KeyringFixture;

namespace {

// What the keyring holds for the account, asked through a store of its own.
SecretReply keyringEntry(const QString& account) {
  KeychainSecretStore store;
  std::optional<SecretReply> reply;
  store.read(account, [&](const SecretReply& answer) { reply = answer; });
  if (!QTest::qWaitFor([&] { return reply.has_value(); }, 10000)) return {};
  return *reply;
}

}  // namespace

class TestKeyringPassword : public QObject {
  Q_OBJECT

  KeyringFixture _fixture;

 private slots:
  void init() {
    _fixture.sentPasswords.clear();
    _fixture.bind();
    QFile::remove(PreferencesFile::defaultPath());
  }

  void cleanup() { KeyringFixture::release(); }

  void signInPutsThePasswordInTheKeyringOnlyAndTheNextStartReadsIt() {
    QVERIFY(KeyringFixture::signInFromTheDialog());

    const SecretReply entry = keyringEntry(qor::test::kAccount);
    QVERIFY2(entry.ok(), qPrintable(entry.error));
    QCOMPARE(entry.secret, qor::test::kStoredPwd);

    const QByteArray onDisk = KeyringFixture::preferencesOnDisk();
    QVERIFY2(!onDisk.contains("pwd"), onDisk.constData());
    QVERIFY(!onDisk.contains(qor::test::kStoredPwd.toUtf8()));
    QVERIFY(InitialBinding::localStorage().passwordInKeyring());
    QCOMPARE(InitialBinding::localStorage().getLoginModel()->info->username, qor::test::kAccount);
    QVERIFY(!InitialBinding::homePageController().loginViewModel()->showPasswordFileNotice());

    // The next start signs in with the password from the keyring.
    QVERIFY(_fixture.restartSignedIn());
    QCOMPARE(_fixture.sentPasswords, QStringList{qor::test::kPassword});
    QVERIFY(!InitialBinding::homePageController().loginViewModel()->showPasswordFileNotice());
  }

  void anEarlierFileRecordIsMovedAtStart() {
    // The form an earlier version wrote: the whole record, password included, in the file.
    QVERIFY(InitialBinding::localStorage().saveLoginModel(KeyringFixture::signInRecord()));
    QVERIFY(KeyringFixture::preferencesOnDisk().contains(qor::test::kStoredPwd.toUtf8()));

    QSignalSpy moved(&InitialBinding::signInVault(), &SignInVault::moveFinished);
    LoginViewModel& login = *InitialBinding::homePageController().loginViewModel();
    QVERIFY(moved.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(login.isLogin(), 10000);
    QCOMPARE(_fixture.sentPasswords, QStringList{qor::test::kPassword});

    QVERIFY(!KeyringFixture::preferencesOnDisk().contains(qor::test::kStoredPwd.toUtf8()));
    QCOMPARE(keyringEntry(qor::test::kAccount).secret, qor::test::kStoredPwd);
  }

  void signOutRemovesTheKeyringEntry() {
    QVERIFY(KeyringFixture::signInFromTheDialog());
    HomePageController& controller = InitialBinding::homePageController();
    controller.loginViewModel()->logout(&controller);

    QTRY_COMPARE_WITH_TIMEOUT(keyringEntry(qor::test::kAccount).status,
                              SecretReply::Status::NotFound, 10000);
    QVERIFY(!InitialBinding::localStorage().getLoginModel());
    QVERIFY(!InitialBinding::localStorage().passwordInKeyring());
  }

  // A record whose password the keyring no longer has stays, and the user is asked for it.
  void aMissingKeyringEntryKeepsTheRecord() {
    QVERIFY(InitialBinding::localStorage().saveLoginModelWithoutPassword(
        KeyringFixture::signInRecord()));
    LoginViewModel& login = *InitialBinding::homePageController().loginViewModel();
    QTRY_VERIFY_WITH_TIMEOUT(login.showLoginView(), 10000);
    QCOMPARE(login.account(), qor::test::kAccount);
    QVERIFY(login.password().isEmpty());
    QVERIFY(!login.isLogin());
    QVERIFY(_fixture.sentPasswords.isEmpty());
    QVERIFY(InitialBinding::localStorage().getLoginModel().has_value());
  }
};

QTEST_MAIN(TestKeyringPassword)
#include "tst_keyring_password.moc"
