#pragma once
// The client side of one soak tunnel, from connecting to the proxy port to its end: it asks for
// the target (or for a fault address, which makes the upstream play that fault), sends the
// tunnel's head and stream as its behaviour says, and checks every octet that comes back.

#include <asio/awaitable.hpp>
#include <asio/ip/address.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>

#include "event_window.h"
#include "tunnel_outcome.h"

namespace qor::soak {

struct TunnelContext {
  asio::ip::address proxyHost;
  std::uint16_t targetPort = 0;
  std::uint64_t runSeed = 0;
  std::chrono::milliseconds slowGap{1000};  // between the octets of a slow client's head
  std::chrono::seconds idleLimit{60};       // nothing moving this long: the tunnel is stuck
  const EventWindow* exhaustion = nullptr;
  const std::deque<EventWindow>* slotChanges = nullptr;  // one per slot
  asio::steady_timer* stop = nullptr;                    // cancelled when the run ends: every tunnel then ends
};

asio::awaitable<ClientOutcome> RunTunnel(TunnelScript script, const TunnelContext& context);

}  // namespace qor::soak
