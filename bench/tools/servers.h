#pragma once
// The stand-in servers at the far end of the measured chain. Each runs until killed.

#include <algorithm>
#include <array>
#include <asio/ip/address_v4.hpp>
#include <cstdint>
#include <string>

namespace qor::bench {

// The target. A client sends a 100-octet request whose first octet picks the mode and gets a
// 100-octet answer; then 'S' (setup, idle) waits for the client to close, 'D' (download) streams
// octets until the client goes, 'U' (upload) reads and discards until the client's end. Octets
// 1–4 of the request carry the size of the target's writes ('D') or reads ('U').
inline constexpr std::size_t kMessageSize = 100;
using Message = std::array<std::uint8_t, kMessageSize>;
int RunTarget(std::uint16_t port);

inline void WriteStep(Message& request, std::size_t step) {
  for (std::size_t i = 0; i < 4; ++i) request[1 + i] = static_cast<std::uint8_t>(step >> (8 * i));
}

// The step a request asks for, held to 1 octet … 4 MiB.
inline std::size_t ReadStep(const Message& request) {
  std::size_t step = 0;
  for (std::size_t i = 0; i < 4; ++i) step |= static_cast<std::size_t>(request[1 + i]) << (8 * i);
  return std::clamp<std::size_t>(step, 1, 4 << 20);
}

// The upstream proxy: HTTP CONNECT with any credentials, answered "200" and relayed with splice.
// Only loopback targets are dialled. Plain-HTTP requests (no body) are answered directly with
// 100 octets, on a kept-alive connection.
int RunUpstream(std::uint16_t port);

// What the upstream does instead of a plain tunnel when CONNECT asks for a target on a fault
// address (127.0.1.<fault>): the target's port is then dialled on 127.0.0.1. So a client picks
// the fault of each tunnel, and its expected outcome is known.
enum class UpstreamFault : std::uint8_t {
  None = 0,
  Refuse407 = 1,       // "407 Proxy Authentication Required" with a body, then close
  Refuse502 = 2,       // "502 Bad Gateway", no body, then close
  ResetMidStream = 3,  // relays, then resets both sides after 1–32 KiB have passed either way
  Stall = 4,           // reads the request and never answers, until the other side closes
};
asio::ip::address_v4 FaultAddress(UpstreamFault fault);

// First hops used as baselines: a plain TCP relay to `upstream` ("host:port"), 2048-octet
// read/write copies or splice.
int RunCopyRelay(std::uint16_t port, const std::string& upstream);
int RunSpliceRelay(std::uint16_t port, const std::string& upstream);
// A minimal SOCKS5 first hop (no authentication) in front of the read/write relay.
int RunSocks5Relay(std::uint16_t port, const std::string& upstream);

}  // namespace qor::bench
