#include "utils/code_samples.h"

#include <QFile>
#include <array>

namespace qor::app {

namespace {

struct CodeSampleTab {
  const char* label;
  const char* file;  // under :/code_samples/, listed in the same order in app/assets/Assets.cmake
};

// The position in this list is the tab index; reordering it moves label and sample together.
constexpr std::array<CodeSampleTab, 10> kTabs{{
    {"Shell", "sample.sh"},
    {"Node.js", "sample.js"},
    {"Java", "Main.java"},
    {"C#", "Program.cs"},
    {"VB", "Program.vb"},
    {"PHP", "sample.php"},
    {"Python", "sample.py"},
    {"Ruby", "sample.rb"},
    {"Perl", "sample.pl"},
    {"Go", "main.go"},
}};

}  // namespace

QStringList codeSampleLabels() {
  QStringList labels;
  for (const CodeSampleTab& tab : kTabs) labels << QString::fromLatin1(tab.label);
  return labels;
}

QString codeSample(int index, int port) {
  if (index < 0 || index >= static_cast<int>(kTabs.size())) return {};
  QFile file(QStringLiteral(":/code_samples/") + QString::fromLatin1(kTabs[index].file));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Each sample names the stored port once, as a number of its own.
  return QString::fromUtf8(file.readAll())
      .replace(QString::number(kCodeSamplePort), QString::number(port));
}

}  // namespace qor::app
