#pragma once
// "Start QorManager when I log in": the XDG autostart entry qormanager.desktop in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart without it). The desktop's own settings may
// turn an entry off by writing Hidden=true into it; such an entry counts as off, and turning
// the switch on writes a fresh one.

#include <QString>

namespace qor::app {

// The program's flag for a start by the session: no window, proxies up.
inline constexpr const char* kAutostartFlag = "--autostart";

class AutostartEntry {
 public:
  // `directory` is where the entry lives; `program` the executable that it starts.
  AutostartEntry(QString directory, QString program);

  // $XDG_CONFIG_HOME/autostart, when that is an absolute path, else ~/.config/autostart.
  static QString defaultDirectory();

  QString path() const;
  bool isEnabled() const;
  // Empty on success, else why the entry could not be written or removed.
  QString enable() const;
  QString disable() const;

  // The entry's text; `program` quoted as the Desktop Entry format asks when it needs it.
  static QString contents(const QString& program);

 private:
  QString _directory;
  QString _program;
};

}  // namespace qor::app
