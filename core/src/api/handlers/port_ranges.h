#pragma once
// Limits and collisions of proxy port ranges (port .. port+multiply-1).

#include <cstdint>

#include "config/config.h"

namespace qor::Api {

inline constexpr std::int64_t kMaxMultiply = 1000;
inline constexpr const char* kMultiplyTooLarge = "Port format must be less than or equal to 1000";

// Ports below 0 do not exist, and a listener asked for port 0 would take a random one.
inline constexpr const char* kBadPort = "port error";

// Whether the range at `port` with `multiply` ports starts inside `other`'s range or ends inside
// it. Checking both orders of two ranges catches every overlap.
bool StartsOrEndsInside(std::int64_t port, std::int64_t multiply, const Proxy::ItemConfig& other);

}  // namespace qor::Api
