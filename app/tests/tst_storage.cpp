// The per-user store: round trips of the four keys, the owner-only file, atomic replacement,
// and damaged or outdated contents read as absent.

#include <QtTest>
#include <sys/stat.h>

#include "storage/local_storage.h"

using namespace qor::app;

namespace {

// Includes an unset optional and a fractional number, so the round trip covers both as well as
// plain text and integers.
LoginModel signedInRecord() {
  LoginModel login;
  login.info = LoginInfoModel{"a@b.c", "user1", "ZW5jcnlwdGVk", 3, std::nullopt, 1, 2.5};
  login.session_id = QStringLiteral("sess-1");
  login.balance = 1024;
  return login;
}

// Keeps the permission bits and drops the file type, so the result compares directly with values
// such as 0600. A failed stat gives 0, which matches none of the expected modes.
mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Tells whether a path still names the same file: rewriting in place keeps the number, renaming
// another file over it changes it.
ino_t inodeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_ino;
}

// Writes around PreferencesFile to plant contents the store would not produce itself. The file is
// closed when the helper returns, so the store then reads complete bytes.
void writeRaw(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

}  // namespace

class StorageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // The QorManager folder does not exist yet, so the first save has to create it; tests that
    // plant a file create it themselves.
    _path = _dir->filePath(QStringLiteral("QorManager/preferences.json"));
  }

  void emptyStoreHasNothing() {
    const LocalStorage storage(_path);
    QVERIFY(!storage.getLoginModel());
    QVERIFY(!storage.getLanguageModel());
    QVERIFY(!storage.getStorageUUID());
    QVERIFY(!storage.getAreaList());
  }

  void everyKeyRoundTrips() {
    LocalStorage storage(_path);
    const LanguageModel chinese{QStringLiteral("繁體中文"), "zh", "tw", true};
    // Deliberately not alphabetical, so a store that sorted the list would fail the comparison.
    const std::vector<AreaModel> areas = {{"Zambia", "zm", "ZM"}, {"Andorra", "ad", "AD"}};
    QVERIFY(storage.saveLoginModel(signedInRecord()));
    QVERIFY(storage.saveLanguageModel(chinese));
    QVERIFY(storage.saveUUID(QStringLiteral("machine-1")));
    QVERIFY(storage.saveAreaList(areas));

    // A second object on the same path, so the values must come from the disk and not from
    // anything the first one holds.
    const LocalStorage reopened(_path);
    QCOMPARE(reopened.getLoginModel(), signedInRecord());
    QCOMPARE(reopened.getLanguageModel()->languageCode, QStringLiteral("zh"));
    QCOMPARE(reopened.getLanguageModel()->name, chinese.name);
    // Saved as true but read as false: the selection is not part of the stored text.
    QCOMPARE(reopened.getLanguageModel()->isSelected, false);
    QCOMPARE(reopened.getStorageUUID(), QStringLiteral("machine-1"));
    QCOMPARE(reopened.getAreaList(), areas);
  }

  void storedValuesAreTheRecordsJsonText() {
    LocalStorage storage(_path);
    QVERIFY(storage.saveAreaList({{"Zambia", "zm", "ZM"}}));
    QVERIFY(storage.saveLanguageModel({"English", "en", "", false}));
    const PreferencesFile file(_path);
    // The flag "zm" is not written. The round trip above still returns it, so it is rebuilt from
    // the name on reading.
    QCOMPARE(file.value(LocalStorage::kAreaListKey),
             QStringLiteral(R"([{"en_name":"Zambia","name":"ZM"}])"));
    QCOMPARE(file.value(LocalStorage::kLanguageModelKey),
             QStringLiteral(R"({"name":"English","languageCode":"en","countryCode":""})"));
  }

  void signOutRemovesOnlyTheLogin() {
    LocalStorage storage(_path);
    QVERIFY(storage.saveLoginModel(signedInRecord()));
    QVERIFY(storage.saveUUID(QStringLiteral("machine-1")));
    // Saving nullopt is how a sign-out is stored; the install's id has to outlive it.
    QVERIFY(storage.saveLoginModel(std::nullopt));
    QVERIFY(!storage.getLoginModel());
    QCOMPARE(storage.getStorageUUID(), QStringLiteral("machine-1"));
  }

  // One valid object that lacks a required field, one text that does not parse, and one that
  // parses to the wrong kind of value. Each has to give no record rather than a half-filled one.
  void undecodableLoginReadsAsAbsent_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("info without pwd")
        << R"({"info":{"email":"","username":"u","ip_nums":1},"session_id":"s"})";
    QTest::newRow("not JSON") << "{broken";
    QTest::newRow("a list") << "[]";
  }

  void undecodableLoginReadsAsAbsent() {
    QFETCH(QString, stored);
    PreferencesFile file(_path);
    // Set through PreferencesFile, so the file itself is sound and only the text under the login
    // key is bad.
    QVERIFY(file.setValue(LocalStorage::kLoginModelKey, stored));
    QVERIFY(!LocalStorage(_path).getLoginModel());
  }

  void fileAndFolderAreOwnerOnly() {
    LocalStorage storage(_path);
    QVERIFY(storage.saveUUID(QStringLiteral("machine-1")));
    QCOMPARE(modeOf(_path), mode_t(0600));
    QCOMPARE(modeOf(QFileInfo(_path).absolutePath()), mode_t(0700));
  }

  void ownerOnlyEvenWhenTheOldFileWasOpen() {
    QVERIFY(QDir().mkpath(QFileInfo(_path).absolutePath()));
    writeRaw(_path, R"({"uuid":"old"})");
    QVERIFY(QFile::setPermissions(
        _path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    LocalStorage storage(_path);
    QCOMPARE(storage.getStorageUUID(), QStringLiteral("old"));
    QVERIFY(storage.saveUUID(QStringLiteral("new")));
    QCOMPARE(modeOf(_path), mode_t(0600));
  }

  void writesReplaceTheFileWhole() {
    LocalStorage storage(_path);
    QVERIFY(storage.saveUUID(QStringLiteral("first")));
    const ino_t before = inodeOf(_path);
    QVERIFY(storage.saveUUID(QStringLiteral("second")));
    // A new file renamed over the old one, not the old one rewritten in place.
    QVERIFY(inodeOf(_path) != before);
    // Also proves that no temporary file stays behind after the rename.
    const QStringList left = QDir(QFileInfo(_path).absolutePath()).entryList(QDir::Files);
    QCOMPARE(left, QStringList{QStringLiteral("preferences.json")});
  }

  void damagedFileReadsAsEmptyAndIsReplaced() {
    QVERIFY(QDir().mkpath(QFileInfo(_path).absolutePath()));
    // The damage concerns the whole file here, not one value. It reads as an empty store, and it
    // must not block the next save.
    writeRaw(_path, "\x01 not json");
    LocalStorage storage(_path);
    QVERIFY(!storage.getStorageUUID());
    QVERIFY(storage.saveUUID(QStringLiteral("machine-1")));
    QCOMPARE(storage.getStorageUUID(), QStringLiteral("machine-1"));
  }

 private:
  std::unique_ptr<QTemporaryDir> _dir;
  QString _path;
};

// Runs without an application object, as the storage calls here need no event loop.
QTEST_APPLESS_MAIN(StorageTest)
#include "tst_storage.moc"
