// "Start QorManager when I log in": the XDG autostart entry that the switch writes and removes,
// checked with desktop-file-validate; an entry that the desktop hid counts as off.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "common/initial_binding.h"
#include "desktop/autostart_entry.h"
#include "view_model/autostart_view_model.h"

using namespace qor::app;

namespace {

// A file that cannot be opened reads as empty bytes, the same result as an empty file.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate replaces the old content, so a caller that wants to append passes the old bytes along
// with the new ones.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// desktop-file-validate's complaints; empty when the entry is clean.
QString validate(const QString& path) {
  QProcess process;
  // Merged channels let one read collect both what the tool prints and what it reports as errors.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // The path goes as one argument with no shell between, so blanks and quotes in it need no
  // escaping.
  process.start(QStringLiteral("desktop-file-validate"), {path});
  // The wait also fails when the program could not be started, so a missing tool ends up here too.
  if (!process.waitForFinished(10000)) return QStringLiteral("desktop-file-validate did not end");
  const QString output = QString::fromUtf8(process.readAll()).trimmed();
  // Both conditions must hold: a remark printed with exit status 0 still counts as a complaint.
  return process.exitCode() == 0 && output.isEmpty()
             ? QString()
             : output + " (status " + QString::number(process.exitCode()) + ")";
}

}  // namespace

// The tests that write entries share one temporary directory, so each works in a subfolder of its
// own.
class TestAutostart : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    InitialBinding::dependencies();
  }
  void cleanupTestCase() { InitialBinding::release(); }

  void theFolderFollowsXdgConfigHome_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << QByteArray("/tmp/qor-config")
                         << QStringLiteral("/tmp/qor-config/autostart");
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.config/autostart";
    // XDG's base directory rules ignore a relative XDG_CONFIG_HOME.
    QTest::newRow("relative") << QByteArray("config") << QDir::homePath() + "/.config/autostart";
  }
  void theFolderFollowsXdgConfigHome() {
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    // The environment belongs to the whole process, so the value is put back for the tests that
    // follow.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(AutostartEntry::defaultDirectory(), expected);
    qputenv("XDG_CONFIG_HOME", saved);
  }

  // A program path with a blank and a quote, as an install under a home folder may have.
  void theSwitchWritesAValidEntryAndRemovesIt() {
    const QString folder = _dir.filePath("on-off/autostart");
    const QString program = _dir.filePath("my \"apps\"/QorManager");
    AutostartViewModel vm(AutostartEntry(folder, program));
    const QString path = folder + "/qormanager.desktop";
    QVERIFY(!vm.enabled());

    vm.setEnabled(true);
    QVERIFY(vm.enabled());
    QVERIFY(QFile::exists(path));
    const QString problems = validate(path);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const QByteArray text = readAll(path);
    // Two layers of escaping meet here: quoting the argument turns " into \", and the desktop
    // file's string rules then double the backslash, so the file holds my \\"apps\\"/QorManager
    // between plain quotes.
    QVERIFY2(text.contains("Exec=\"" + _dir.filePath("my \\\\\"apps\\\\\"/QorManager").toUtf8() +
                           "\" --autostart\n"),
             text.constData());

    vm.setEnabled(false);
    QVERIFY(!vm.enabled());
    QVERIFY(!QFile::exists(path));
  }

  void anEntryTheDesktopHidCountsAsOff_data() {
    QTest::addColumn<QByteArray>("hiddenLine");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Hidden=true") << QByteArray("Hidden=true\n") << false;
    QTest::newRow("spaced") << QByteArray("Hidden = true\n") << false;
    QTest::newRow("Hidden=false") << QByteArray("Hidden=false\n") << true;
    // The group header comes first, so this Hidden belongs to the action and the entry itself
    // stays on.
    QTest::newRow("in another group") << QByteArray("[Desktop Action x]\nHidden=true\n") << true;
  }
  void anEntryTheDesktopHidCountsAsOff() {
    QFETCH(QByteArray, hiddenLine);
    QFETCH(bool, enabled);
    // Named after the data row, so no row finds the entry of another.
    const QString folder = _dir.filePath(QTest::currentDataTag());
    const AutostartEntry entry(folder, QStringLiteral("/usr/bin/QorManager"));
    QCOMPARE(entry.enable(), QString());
    writeAll(entry.path(), readAll(entry.path()) + hiddenLine);

    // Braces keep this an object; with parentheses it would declare a function taking a parameter
    // named entry.
    AutostartViewModel vm{AutostartEntry(entry)};
    QCOMPARE(vm.enabled(), enabled);
    if (enabled) return;
    // Turning the switch on writes a fresh entry.
    vm.setEnabled(true);
    QVERIFY(vm.enabled());
    QVERIFY(!readAll(entry.path()).contains("Hidden"));
  }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
