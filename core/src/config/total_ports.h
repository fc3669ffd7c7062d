#pragma once

#include <cstdint>
#include <vector>

#include "config/config.h"

namespace qor::Proxy {

// The ports the proxies' ranges hold together.
std::int64_t TotalPorts(const std::vector<ItemConfig>& proxies);

}  // namespace qor::Proxy
