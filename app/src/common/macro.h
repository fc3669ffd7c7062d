#pragma once
// Process-wide values of the App.

#include <QSize>
#include <QString>

namespace qor::app {

// Port of the core's control API, chosen at the first call (chooseApiPort: the last run's when
// free, else a free one in 9000..9999) and then fixed for the life of the process.
int apiPort();

// The machine's local IPv4 address, set once during the controller's start; empty until then or
// when none was found.
const QString& macroLocalIP();
// The first call stores `ip` and returns true; any later call changes nothing and returns false.
bool setMacroLocalIP(const QString& ip);

// Initial and minimum size of the main window.
inline constexpr QSize mainSize{1200, 640};

}  // namespace qor::app
