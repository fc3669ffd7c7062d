#pragma once
// The headers every App request to the account service and the web API carries. A request
// that lacks one, or carries a value the App never sends, is refused, so a fault in the App's
// header builder shows up in tests instead of passing silently.

#include <chrono>

#include <httplib.h>

#include "util/error.h"

namespace provsim {

// How far "timestamp" may be from this machine's clock.
inline constexpr std::chrono::seconds kTimestampTolerance{300};

// Error text names the header: "missing header: oem" or "invalid header: oem".
qor::Error CheckAppHeaders(const httplib::Request& request, std::chrono::system_clock::time_point now);

// Wraps a route so that it runs only for requests that carry the App's headers; others get a
// failure envelope naming the header.
httplib::Server::Handler RequireAppHeaders(httplib::Server::Handler handler);

}  // namespace provsim
