#include "desktop/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

namespace qor::app {
namespace {

const QString kFileName = QStringLiteral("qormanager.desktop");

// A word of the Exec key: quoted when it holds a reserved character, with `"`, `` ` ``, `$`
// and `\` escaped inside the quotes; then every `\` doubled once more for the string value.
QString execArgument(const QString& word) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  const bool needsQuotes =
      std::any_of(word.begin(), word.end(), [](QChar c) { return reserved.contains(c); });
  if (!needsQuotes) return word;
  QString quoted;
  for (const QChar c : word) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  return quoted;
}

// Hidden=true in the [Desktop Entry] group.
bool hiddenByTheDesktop(QFile& file) {
  QTextStream in(&file);
  bool inMainGroup = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(u'[')) {
      inMainGroup = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (inMainGroup && equals > 0 && line.left(equals).trimmed() == QStringLiteral("Hidden") &&
        line.mid(equals + 1).trimmed() == QStringLiteral("true")) {
      return true;
    }
  }
  return false;
}

}  // namespace

AutostartEntry::AutostartEntry(QString directory, QString program)
    : _directory(std::move(directory)), _program(std::move(program)) {}

QString AutostartEntry::defaultDirectory() {
  const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
                           ? configHome
                           : QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/autostart");
}

QString AutostartEntry::path() const { return QDir(_directory).filePath(kFileName); }

bool AutostartEntry::isEnabled() const {
  QFile file(path());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  return !hiddenByTheDesktop(file);
}

QString AutostartEntry::contents(const QString& program) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=QorManager\n"
             "Comment=Start the proxy ports at log-in, in the tray\n"
             "Exec=%1 %2\n"
             "Icon=qormanager\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(execArgument(program), QLatin1String(kAutostartFlag));
}

QString AutostartEntry::enable() const {
  if (!QDir().mkpath(_directory)) return QStringLiteral("cannot make the folder ") + _directory;
  QSaveFile file(path());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return file.errorString();
  file.write(contents(_program).toUtf8());
  if (!file.commit()) return file.errorString();
  return {};
}

QString AutostartEntry::disable() const {
  if (!QFile::exists(path()) || QFile::remove(path())) return {};
  return QStringLiteral("cannot remove ") + path();
}

}  // namespace qor::app
