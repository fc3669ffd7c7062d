#pragma once
// A sticky proxy keeps its exit IP for its session time. With 0 the upstream name carries no
// session and every connection gets a new IP, so such a proxy would only look sticky.

#include "config/config.h"
#include "util/error.h"

namespace qor::Api {

inline constexpr std::int64_t kStickyIpType = 2;
inline constexpr const char* kStickyWithoutSession = "session_time must be 1 or more for a sticky proxy";

// Records sent to the API only: a stored sticky 0 keeps loading and serving as it always did.
inline Error CheckStickySession(const Proxy::ItemConfig& item) {
  return item.IpType == kStickyIpType && item.SessionTime == 0 ? Error(kStickyWithoutSession) : Error();
}

}  // namespace qor::Api
