#pragma once
// The shared launcher of the tests (tests/support/child_process.h) in Qt's terms, for the App
// tests that run programs of the build: every wait bounded, the child stopped with its owner.

#include <QString>
#include <QStringList>

#include "support/bin_path.h"
#include "support/child_process.h"

namespace qor::test {

using test_support::ChildProcess;

// The build's bin directory, where the core and the simulator are.
inline QString binDir() { return QString::fromStdString(test_support::BinDir().string()); }

// `program` with `args`, run in `dir`; standard output and error appended to `outputFile`, or
// discarded when it is empty.
inline test_support::Launch launchIn(const QString& dir, const QString& program,
                                     const QStringList& args, const QString& outputFile = {}) {
  test_support::Launch launch;
  launch.args.push_back(program.toStdString());
  for (const QString& arg : args) launch.args.push_back(arg.toStdString());
  launch.dir = dir.toStdString();
  launch.out = outputFile.isEmpty() ? test_support::Discard()
                                    : test_support::ToFile(outputFile.toStdString());
  launch.err = outputFile.isEmpty() ? test_support::Discard() : test_support::WithOutput();
  return launch;
}

}  // namespace qor::test
