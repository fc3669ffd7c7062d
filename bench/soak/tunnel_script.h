#pragma once
// What each soak tunnel does, chosen before it starts from the run's seed and its number, so that
// its expected outcome is known: the behaviour of its client, the fault its upstream plays, the
// target's mode and the lengths of both streams.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "servers.h"
#include "tunnel_client.h"
#include "tunnel_head.h"

namespace qor::soak {

enum class Behaviour : std::uint8_t {
  Echo,           // paced stream, echoed back
  Duplex,         // paced stream up, the target's stream down at once
  Bulk,           // Duplex with megabytes each way and no pauses
  ServerFin,      // the target sends its stream and shuts down its sending side
  ClientFin,      // the client sends its stream, shuts down its sending side and reads to the end
  VanishReset,    // the client resets the connection mid-stream
  VanishClose,    // the client closes mid-stream
  SlowHead,       // the client sends its request head one octet at a time
  Refused407,     // the upstream refuses CONNECT with 407
  Refused502,     // the upstream refuses CONNECT with 502
  UpstreamReset,  // the upstream resets both sides mid-stream
  UpstreamStall,  // the upstream never answers CONNECT
};
inline constexpr std::size_t kBehaviourCount = 12;

std::string_view Name(Behaviour behaviour);

struct TunnelScript {
  std::uint64_t id = 0;
  Behaviour behaviour = Behaviour::Echo;
  bench::ClientKind protocol = bench::ClientKind::Connect;
  std::size_t slot = 0;    // the proxy carrying it
  std::uint16_t port = 0;  // one of that proxy's ports
  bench::UpstreamFault fault = bench::UpstreamFault::None;
  TargetMode mode = TargetMode::Echo;
  std::uint64_t up = 0;                   // octets the client sends after the head
  std::uint64_t down = 0;                 // octets the target sends of its own
  std::size_t chunkMax = 0;               // the client writes 256 … chunkMax octets at a time
  std::chrono::milliseconds thinkMax{0};  // and pauses up to this long between writes
  std::uint64_t vanishAt = 0;             // vanishing clients go after sending this many
  bool probe = false;                     // a recovery probe: must succeed whatever else goes on
};

// The proxies a tunnel may use: slot s has `portsPerSlot` ports from firstPort + s * portsPerSlot.
struct PortLayout {
  std::uint16_t firstPort = 0;
  std::size_t slots = 0;
  std::size_t portsPerSlot = 0;
};

// A tunnel drawn from the mixture of behaviours, on any slot.
TunnelScript PlanTunnel(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports,
                        std::chrono::milliseconds thinkMax);
// A plain echo tunnel on one of `slots` (slots never changed by the run), without pauses.
TunnelScript PlanProbe(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports, std::size_t slots);

}  // namespace qor::soak
