#pragma once
// How long each step of serving a client may wait. The defaults are the product's; tests
// shorten them so that a peer that never answers fails fast.

#include <chrono>

#include "util/net/conn.h"

namespace qor::CommonTcp {

struct TunnelSettings {
  // From accept until the request head is complete.
  net::Clock::duration headReadTimeout = std::chrono::seconds(20);
  // Each step of the SOCKS5 handshakes, with the client and with a SOCKS5 upstream.
  net::Clock::duration socksTimeout = std::chrono::seconds(20);
  // Opening the TCP connection to the upstream.
  net::Clock::duration connectTimeout = std::chrono::seconds(20);
  // Writing the CONNECT request to an HTTP upstream, and reading its answer.
  net::Clock::duration upstreamAnswerTimeout = std::chrono::seconds(10);
};

}  // namespace qor::CommonTcp
