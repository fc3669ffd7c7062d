#pragma once

#include <QString>

namespace qor::app {

class LocalStorage;

// The device identifier sent with every request: the stored one, or on first use the machine's
// own identifier (empty when the system has none), stored for next time.
QString getUUID(LocalStorage& storage);

}  // namespace qor::app
