#pragma once
// The control API's port: kept from run to run so that scripts keep finding the core, and
// checked before the core starts, since a port another program holds would end the core's
// process.

#include <functional>

namespace qor::app {

class LocalStorage;

inline constexpr int kApiPortFirst = 9000;
inline constexpr int kApiPortLast = 9999;

// Whether a listener could take `port` now, on 0.0.0.0 and on 127.0.0.1, with SO_REUSEADDR only
// (as the core's control API binds it).
bool apiPortIsFree(int port);

// The last run's port from `storage` when `isFree` says so; else a free port of
// 9000..9999 from a random starting point. The choice is stored for the next run. When no port of
// the range is free, the last run's (or a random one) is returned all the same.
int chooseApiPort(LocalStorage& storage,
                  const std::function<bool(int port)>& isFree = apiPortIsFree);

}  // namespace qor::app
