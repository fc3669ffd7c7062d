#pragma once
// One run of a desktop tool (gsettings, kwriteconfig5) with an argument list, never through a
// shell, bounded in time.

#include <QString>
#include <QStringList>

namespace qor::app {

struct ToolRun {
  bool ok = false;  // started, ended in time with status 0
  QString output;   // standard output, trimmed
  QString error;    // what went wrong, with the tool's standard error
};

ToolRun runTool(const QString& program, const QStringList& arguments);

// The tool's full path, or empty when it is not on PATH.
QString findTool(const QString& program);

}  // namespace qor::app
