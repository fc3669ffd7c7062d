#include "desktop/run_tool.h"

#include <QProcess>
#include <QStandardPaths>

namespace qor::app {
namespace {

// A settings tool answers at once; one that hangs must not hold the window for long.
constexpr int kToolWaitMs = 5000;

}  // namespace

ToolRun runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  const QString command = program + u' ' + arguments.join(u' ');
  if (!process.waitForStarted(kToolWaitMs))
    return {false, {}, command + ": " + process.errorString()};
  if (!process.waitForFinished(kToolWaitMs)) {
    process.kill();
    process.waitForFinished(kToolWaitMs);
    return {false, {}, command + ": no answer"};
  }
  const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return {false, output,
            command + ": " + QString::fromUtf8(process.readAllStandardError()).trimmed()};
  }
  return {true, output, {}};
}

QString findTool(const QString& program) { return QStandardPaths::findExecutable(program); }

}  // namespace qor::app
