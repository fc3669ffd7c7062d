// The sign-in record across file and keyring when the keyring misbehaves, with a private
// store: one that never answers delays the automatic sign-in only by the bounded wait, and one
// that refuses gets the whole record back into the file. Nothing is lost either way.
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "keyring_fixture.h"
#include "storage/sign_in_vault.h"

using namespace qor::app;
using qor::test::KeyringFixture;

namespace {

// A keyring that answers every call as told, or never.
class PrivateSecretStore : public SecretStore {
 public:
  std::optional<SecretReply> answer;  // nothing: never answers

  void read(const QString&, Done done) override { reply(std::move(done)); }
  void write(const QString&, const QString&, Done done) override { reply(std::move(done)); }
  void remove(const QString&, Done done) override { reply(std::move(done)); }

 private:
  void reply(Done done) {
    if (answer) QTimer::singleShot(0, [done = std::move(done), given = *answer] { done(given); });
  }
};

}  // namespace

class TestSignInVault : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;

 private slots:
  void aKeyringThatNeverAnswersDelaysTheSignInByTheWaitOnly() {
    LocalStorage storage(_dir.filePath("silent.json"));
    QVERIFY(storage.saveLoginModelWithoutPassword(KeyringFixture::signInRecord()));
    PrivateSecretStore silent;
    SignInVault vault(storage, silent, std::chrono::milliseconds(50));

    std::optional<std::pair<std::optional<LoginModel>, bool>> loaded;
    vault.load([&](std::optional<LoginModel> login, bool passwordRead) {
      loaded.emplace(std::move(login), passwordRead);
    });
    QTRY_VERIFY(loaded.has_value());
    QVERIFY(!loaded->second);
    QVERIFY(loaded->first.has_value());
    QCOMPARE(loaded->first->info->username, qor::test::kAccount);
    QVERIFY(loaded->first->info->pwd.isEmpty());
    // The record stays for the next try.
    QVERIFY(storage.getLoginModel().has_value());
    QVERIFY(storage.passwordInKeyring());
  }

  void aKeyringThatRefusesGetsTheWholeRecordBackIntoTheFile() {
    LocalStorage storage(_dir.filePath("refusing.json"));
    QVERIFY(storage.saveLoginModelWithoutPassword(KeyringFixture::signInRecord()));
    PrivateSecretStore refusing;
    refusing.answer = SecretReply{SecretReply::Status::Failed, {}, QStringLiteral("locked")};
    SignInVault vault(storage, refusing);

    QSignalSpy moved(&vault, &SignInVault::moveFinished);
    vault.save(KeyringFixture::signInRecord());
    QVERIFY(moved.wait());
    QVERIFY(vault.passwordInFile());
    QVERIFY(!storage.passwordInKeyring());
    QCOMPARE(storage.getLoginModel(), KeyringFixture::signInRecord());
  }

  // A sign-out while the keyring still works on the password: the record stays gone.
  void aSignOutDuringTheMoveHasTheLastWord() {
    LocalStorage storage(_dir.filePath("signed-out.json"));
    PrivateSecretStore keyring;
    keyring.answer = SecretReply{SecretReply::Status::Ok, {}, {}};
    SignInVault vault(storage, keyring);

    QSignalSpy moved(&vault, &SignInVault::moveFinished);
    vault.save(KeyringFixture::signInRecord());
    vault.forget();
    QVERIFY(moved.wait());
    QVERIFY(!storage.getLoginModel());
    QVERIFY(!storage.passwordInKeyring());
  }
};

QTEST_MAIN(TestSignInVault)
#include "tst_sign_in_vault.moc"
