// Shared helpers: payload decryption and its parts, text wrapping, the device address and
// identifier, the clipboard and the browser guard.

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "language/translator.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"
#include "utils/break_word.h"
#include "utils/browser.h"
#include "utils/clipboard.h"
#include "utils/crypto_utils.h"
#include "utils/device_id.h"
#include "utils/device_ip.h"

using namespace qor::app;

class UtilsTest : public QObject {
  Q_OBJECT

 private slots:
  // Vectors made outside the App by running the algorithm backwards in a separate script, with
  // the blocks t = "Tq3Zr8Lm0Vx2b" and u = "Hk9Wc4Ye7Np1s" and the key "qorproxy.info".
  void decryptPayloadRecoversThePassword_data() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("password");
    QTest::newRow("letters and digits")
        << "P3NmQQRJB2dvPnZOUUN0SmwncFscGgoNEQwVCAcYCAMRJR5BKgBXNBQePxZUDQ=="
        << "demo-Passw0rd!";
    QTest::newRow("query delimiters") << "PGdqXC0CewFsJXZYf25vDhwaCg0RDBUIBxgIAxElHkEqAFc0FB4/FlQN"
                                      << "a&b+c;d#e%f";
  }

  void decryptPayloadRecoversThePassword() {
    QFETCH(QString, payload);
    QFETCH(QString, password);
    QCOMPARE(CryptoUtils::decryptPayload(payload, QStringLiteral("qorproxy.info")), password);
  }

  void payloadKeyIsTheBuildSetting() {
    QCOMPARE(CryptoUtils::payloadKey(), QStringLiteral(QOR_PAYLOAD_KEY));
    // The expected key above comes from the build setting as well, so that line accepts whatever
    // the build gives; the length is the only fixed demand.
    QCOMPARE(CryptoUtils::payloadKey().size(), 13);
  }

  void decryptPayloadOfMalformedInputIsEmpty_data() {
    QTest::addColumn<QString>("payload");
    QTest::newRow("empty text") << "";
    QTest::newRow("not base64") << "%%%%";
    // One byte less than the two 13-character blocks need together, 26.
    QTest::newRow("25 bytes") << QString::fromLatin1(QByteArray(25, 'a').toBase64());
    // The outer text is valid base64 and, at 40 bytes, longer than both blocks, so this row gets
    // past the first checks and fails at the inner decoding.
    QTest::newRow("inner part not base64")
        << QString::fromLatin1(QByteArray(40, '\xff').toBase64());
  }

  void decryptPayloadOfMalformedInputIsEmpty() {
    QFETCH(QString, payload);
    // QCOMPARE takes a null and an empty QString as equal, so either passes.
    QCOMPARE(CryptoUtils::decryptPayload(payload, QStringLiteral("qorproxy.info")), QString());
  }

  void doEorWorksOnUtf8Bytes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii, key repeats") << "ab"
                                        << "abc" << QString::fromLatin1("\0\0\x02", 3);
    // "é" is the two bytes C3 A9 in UTF-8, each XORed with 'k' (6B).
    QTest::newRow("two-byte character") << "k"
                                        << "é" << QString::fromLatin1("\xA8\xC2");
    QTest::newRow("key above 127")
        << QString(QChar(0xFF)) << "AB" << QString::fromLatin1("\x82\xFD");  // C3 BF against 41 42
  }

  void doEorWorksOnUtf8Bytes() {
    QFETCH(QString, key);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(CryptoUtils::doEor(key, data), expected);
  }

  // An empty key has no byte to repeat, so there is no result, as opposed to an empty one.
  void doEorRefusesAnEmptyKey() { QVERIFY(!CryptoUtils::doEor(QString(), "x")); }

  void md5AndBase64() {
    QCOMPARE(CryptoUtils::md5String("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(CryptoUtils::md5String("é"), QStringLiteral("66ddcd97cfdeabb2f6fb8a999b4bc76f"));
    // The single byte FF is not valid UTF-8, so getting U+00FF back shows that each byte maps to
    // one character.
    QCOMPARE(CryptoUtils::base64ToString("/w=="), QString(QChar(0xFF)));
    // A character outside the alphabet gives no result; Qt's decoder would by default skip it.
    QVERIFY(!CryptoUtils::base64ToString("a!b="));
  }

  void breakWordInsertsZeroWidthSpaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("two letters") << "ab"
                                 << "a\u200Bb\u200B";
    QTest::newRow("surrogate pair kept whole") << "\U0001F600c"
                                               << "\U0001F600\u200Bc\u200B";
    QTest::newRow("chinese") << "代理"
                             << "代\u200B理\u200B";
  }

  void breakWordInsertsZeroWidthSpaces() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(breakWord(text), expected);
  }

  void pickDeviceIP_data() {
    using Interfaces = QList<InterfaceAddresses>;
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("expected");  // empty: nothing
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    const QHostAddress linkLocal(QStringLiteral("169.254.3.4"));
    const QHostAddress linkLocal6(QStringLiteral("fe80::1"));
    const QHostAddress lan(QStringLiteral("192.168.1.20"));
    const QHostAddress lan2(QStringLiteral("10.0.0.5"));
    const QHostAddress global6(QStringLiteral("2001:db8::5"));
    QTest::newRow("none") << Interfaces{} << "";
    QTest::newRow("loopback only") << Interfaces{{"lo", {loopback}}} << "";
    QTest::newRow("skips loopback interface")
        << Interfaces{{"lo", {loopback}}, {"eth0", {lan}}} << "192.168.1.20";
    QTest::newRow("skips link-local only interface")
        << Interfaces{{"eth0", {linkLocal, linkLocal6}}, {"wlan0", {lan2}}} << "10.0.0.5";
    QTest::newRow("first IPv4 of first interface")
        << Interfaces{{"eth0", {global6, lan, lan2}}, {"wlan0", {lan2}}} << "192.168.1.20";
    QTest::newRow("first interface without IPv4")
        << Interfaces{{"eth0", {global6}}, {"wlan0", {lan2}}} << "";
  }

  void pickDeviceIP() {
    QFETCH(QList<InterfaceAddresses>, interfaces);
    QFETCH(QString, expected);
    // The namespace is spelled out because this slot has the same name and hides the function.
    QCOMPARE(qor::app::pickDeviceIP(interfaces).value_or(QString()), expected);
  }

  void getUUIDStoresTheMachineIdOnce() {
    QTemporaryDir dir;
    LocalStorage storage(dir.filePath("preferences.json"));
    const QString first = getUUID(storage);
    QCOMPARE(first, QString::fromLatin1(QSysInfo::machineUniqueId()));
    QCOMPARE(storage.getStorageUUID(), first);
    // A value unlike the machine id shows that a stored identifier wins and is not worked out
    // again.
    QVERIFY(storage.saveUUID(QStringLiteral("kept")));
    QCOMPARE(getUUID(storage), QStringLiteral("kept"));
    QCOMPARE(getUUID(storage), QStringLiteral("kept"));
  }

  void copyTextFillsClipboardAndConfirms() {
    RecordingFeedback feedback;
    Translator::instance().setLocale(AppLocale{"zh", "tw"});
    copyText(QStringLiteral("127.0.0.1:12000"), feedback);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("127.0.0.1:12000"));
    QCOMPARE(feedback.successes, QStringList{QStringLiteral("複製成功!")});
    // The translator is one object for the whole process, so the language is put back for the
    // other tests.
    Translator::instance().setLocale(std::nullopt);
  }

  void jumpBrowserOpensOnlyWebPages_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "";
    QTest::newRow("local file") << "file:///etc/passwd";
    QTest::newRow("other scheme") << "ms-settings:network";
    // The scheme is an accepted one here; only the missing host makes it fail.
    QTest::newRow("no host") << "https://";
  }

  void jumpBrowserOpensOnlyWebPages() {
    QFETCH(QString, url);
    // The table holds refused addresses only, so running this test opens no browser.
    QVERIFY(!jumpBrowser(url));
  }
};

// The macro has to stand in the global namespace, hence the full type name.
Q_DECLARE_METATYPE(QList<qor::app::InterfaceAddresses>)

QTEST_MAIN(UtilsTest)
#include "tst_utils.moc"
