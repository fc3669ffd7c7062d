// One QorManager per user: the lock and the local socket in-process, and the real program started
// twice (the second start shows the first one's window and leaves); the data directory it enters.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "child_programs.h"
#include "data_directory.h"
#include "single_instance.h"

using qor::host::SingleInstance;

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  // Both objects share one directory, which is what makes them rivals for the claim. The first
  // must stay alive throughout, since it holds the claim and receives the request.
  void laterInstanceAsksTheFirstToShowItsWindow() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QVERIFY(first.claim());
    // The spy is attached before the second instance notifies, or the signal could be missed.
    QSignalSpy shown(&first, &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    QVERIFY(!second.claim());
    QVERIFY(second.notifyRunning());
    // The request arrives through the event loop, so the check polls instead of comparing once.
    QTRY_COMPARE(shown.count(), 1);
  }

  void instanceThatEndedLeavesTheClaimFree() {
    QTemporaryDir dir;
    {
      // The inner scope ends this instance, and its destructor gives up the claim before the next
      // one tries.
      SingleInstance gone(dir.path());
      QVERIFY(gone.claim());
    }
    SingleInstance next(dir.path());
    QVERIFY(next.claim());
    // With nobody listening, a later process learns that it cannot reach a running one.
    QTemporaryDir empty;
    QVERIFY(!SingleInstance(empty.path()).notifyRunning());
  }

  void programStartedTwiceKeepsOneProcess() {
    const QString program = qor::test::binDir() + "/QorManager";
    if (!QFileInfo::exists(program)) QSKIP("QorManager is not built");
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home.filePath("run"));
    QFile::setPermissions(home.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY(first.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath("run/QorManager.socket")), 10000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(5000));
  }

  void dataDirectoryIsMadePrivateAndEntered() {
    QTemporaryDir parent;
    const QString directory = parent.filePath("a/b/QorManager");
    // The working directory belongs to the whole process, so it is restored before the temporary
    // parent disappears.
    const QString before = QDir::currentPath();
    // A result that tests true means failure, hence the negation here and its absence in the two
    // refused cases below.
    QVERIFY(!qor::host::enterDataDirectory(directory));
    // The canonical path is compared because the temporary path may contain symbolic links, which
    // the reported working directory has resolved.
    QCOMPARE(QDir::currentPath(), QFileInfo(directory).canonicalFilePath());
    const QFile::Permissions permissions = QFileInfo(directory).permissions();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!(permissions & others));
    QDir::setCurrent(before);

    // No directory can be made beneath a plain file, so entering one must fail. An empty path
    // fails too, and neither attempt moves the working directory.
    QFile plainFile(parent.filePath("file"));
    QVERIFY(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    QVERIFY(qor::host::enterDataDirectory(plainFile.fileName() + "/sub"));
    QVERIFY(qor::host::enterDataDirectory(QString()));
    QCOMPARE(QDir::currentPath(), before);
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
