#pragma once
// Opening and closing a proxy's ports together with its place in the current configuration.
// The caller holds the change lock (locks.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "config/config.h"
#include "tunnel/interface.h"
#include "util/error.h"

namespace qor::Api {

// The tunnelling proxy whose ports the running server manages; a request keeps it for its run.
std::shared_ptr<CommonTcp::Interface> ServingProxy();

// Closes and unregisters every port of the proxy (also ones whose listening failed) and gives
// them back to the used-port list. Returns the ports.
std::vector<std::int64_t> StopProxyPorts(CommonTcp::Interface& proxy, std::int64_t index);

// Stops the proxy's ports, removes it from the current configuration and saves the file.
// "index not exist" when it is not stored (its ports are closed all the same).
Result<std::vector<std::int64_t>> DeleteProxyByIndex(CommonTcp::Interface& proxy, std::int64_t index);

// Opens the proxy's ports, stores it and saves the file. A range that hits busy ports starts
// again just past the highest of them, until it opens whole or its start passes 60000
// ("full of ports"). `item` ends as stored: moved port, opened ports appended to OpenPorts.
Error tryAddProxyPort(CommonTcp::Interface& proxy, Proxy::ItemConfig& item);

}  // namespace qor::Api
