#pragma once
// The proxies of the current configuration, as the handlers read and replace them.
// Routines that change the list expect the caller to hold the change lock (locks.h).

#include <cstdint>
#include <optional>

#include "config/config.h"
#include "util/error.h"

namespace qor::Api {

// One more than the largest stored index, counting from 0 (so 1 when there is no proxy).
std::int64_t FindMaxIndex();

std::optional<Proxy::ItemConfig> FindProxy(std::int64_t index);

// Replaces the stored proxy with the same index, else appends it.
void StoreProxy(const Proxy::ItemConfig& item);

// Removes the first stored proxy with this index; false when there is none.
bool RemoveProxy(std::int64_t index);

// Writes the current configuration to proxy.json.
Error SaveCurrentConfig();

// Every proxy the API adds or changes runs with the signed-in account's credentials.
void StampAccount(Proxy::ItemConfig& item);

}  // namespace qor::Api
