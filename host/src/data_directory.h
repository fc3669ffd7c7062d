#pragma once
// The per-user data directory, where the core keeps config/<account>/proxy.json.

#include <QString>

#include "util/error.h"

namespace qor::host {

// Makes the application's per-user data directory (owner-only) and the working directory.
Error enterDataDirectory(const QString& directory);

// The platform's per-user data location of this application.
QString appDataDirectory();

}  // namespace qor::host
