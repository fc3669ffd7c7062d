// The QorManager program itself, started and stopped as a user would (offscreen, its per-user
// directories in a scratch folder, provider-sim as the account service): its core serves the
// control API on the same port from start to start while that port is free, and on another free
// port of 9000..9999 when another program holds it, instead of ending.
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/api_port.h"
#include "loopback_port.h"
#include "provider_sim_process.h"
#include "stored_sign_in.h"
#include "storage/local_storage.h"

using qor::app::LocalStorage;
using qor::app::PreferencesFile;

class TestProgramApiPort : public QObject {
  Q_OBJECT

  qor::test::ProviderSimProcess _sim;
  QTemporaryDir _home;

  QString preferences() const { return _home.filePath("config/QorManager/preferences.json"); }

  // Starts the program and waits until its core answers on the port it stored (other than
  // `held`, which this test holds itself); that port, or 0 when none answered in time or the
  // program ended.
  int start(QProcess& program, int held = 0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", _home.filePath("config"));
    environment.insert("XDG_DATA_HOME", _home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", _home.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(qor::test::binDir() + "/QorManager", {});
    if (!program.waitForStarted(5000)) return 0;
    int port = 0;
    // A port of 0 (the program ended, or never served) is the caller's to report.
    (void)QTest::qWaitFor(
        [&] {
          const auto stored = LocalStorage(preferences()).getApiPort();
          if (stored && *stored != held && qor::test::portAnswers(*stored)) port = *stored;
          return port != 0 || program.state() == QProcess::NotRunning;
        },
        20000);
    return program.state() == QProcess::Running ? port : 0;
  }

  static void stop(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(5000)) {
      program.kill();
      program.waitForFinished();
    }
  }

 private slots:
  void initTestCase() {
    if (!qor::test::ProviderSimProcess::isBuilt()) QSKIP("provider-sim is not built");
    QStandardPaths::setTestModeEnabled(true);
    const auto account = qor::test::demoAccount();
    QVERIFY(account);
    QVERIFY(_sim.start());
    _sim.exportEndpoints();
    // The record a signed-in user leaves behind, in the program's own preferences.
    const QString stored = qor::test::storeSignInRecord(_sim, *account);
    QVERIFY2(stored.isEmpty(), qPrintable(stored));
    QVERIFY(_home.isValid());
    for (const char* directory : {"config/QorManager", "data", "runtime"}) {
      QVERIFY(QDir().mkpath(_home.filePath(directory)));
    }
    // Qt refuses a runtime directory others may read, and the single-instance lock would then
    // be looked for elsewhere, shared with any other QorManager running on the machine.
    QVERIFY(QFile::setPermissions(_home.filePath("runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::copy(PreferencesFile::defaultPath(), preferences()));
  }

  void keepsAFreePortAndLeavesATakenOne() {
    QProcess first;
    const int port = start(first);
    stop(first);
    QVERIFY(port >= qor::app::kApiPortFirst && port <= qor::app::kApiPortLast);

    QTRY_VERIFY_WITH_TIMEOUT(qor::app::apiPortIsFree(port), 10000);
    QProcess second;
    QCOMPARE(start(second), port);
    stop(second);

    // Another program holds the last port on every address.
    QTRY_VERIFY_WITH_TIMEOUT(qor::app::apiPortIsFree(port), 10000);
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)));
    QProcess third;
    const int moved = start(third, port);
    QVERIFY2(moved != 0, "the program ended or its core did not answer on another port");
    QVERIFY(moved >= qor::app::kApiPortFirst && moved <= qor::app::kApiPortLast);
    QCOMPARE(third.state(), QProcess::Running);
    stop(third);
  }
};

QTEST_GUILESS_MAIN(TestProgramApiPort)
#include "tst_program_api_port.moc"
