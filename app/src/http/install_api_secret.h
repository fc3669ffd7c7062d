#pragma once
// The control API's per-install secret, read from (or made in) the working directory with the
// core's own routine: the App and the core share the process and that directory, so the App
// learns it without the method channel.

#include <QDir>
#include <QString>

namespace qor::app {

// The secret in `directory` (the working directory, where the host runs the core), made there
// when missing; "" when none can be kept, and the App's requests are then served at loopback only.
QString installApiSecret(const QString& directory = QDir::currentPath());

}  // namespace qor::app
