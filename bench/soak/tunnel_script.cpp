#include "tunnel_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace qor::soak {

namespace {

using bench::UpstreamFault;

struct Weighted {
  Behaviour behaviour;
  unsigned weight;
};

// Mostly well-behaved tunnels, with every fault frequent enough to be seen thousands of times in
// a long run.
constexpr std::array<Weighted, kBehaviourCount> kMixture{{
    {Behaviour::Echo, 30},
    {Behaviour::Duplex, 24},
    {Behaviour::Bulk, 1},
    {Behaviour::ServerFin, 8},
    {Behaviour::ClientFin, 8},
    {Behaviour::VanishReset, 5},
    {Behaviour::VanishClose, 3},
    {Behaviour::SlowHead, 2},
    {Behaviour::Refused407, 3},
    {Behaviour::Refused502, 2},
    {Behaviour::UpstreamReset, 4},
    {Behaviour::UpstreamStall, 2},
}};

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Between(std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random_);
  }
  // Spread evenly over orders of magnitude: many short streams, some long ones.
  std::uint64_t LogBetween(std::uint64_t low, std::uint64_t high) {
    const double exponent = std::uniform_real_distribution<double>(std::log(low), std::log(high))(random_);
    return static_cast<std::uint64_t>(std::exp(exponent));
  }
  Behaviour FromMixture() {
    unsigned total = 0;
    for (const Weighted& w : kMixture) total += w.weight;
    unsigned pick = static_cast<unsigned>(Between(0, total - 1));
    for (const Weighted& w : kMixture) {
      if (pick < w.weight) return w.behaviour;
      pick -= w.weight;
    }
    return Behaviour::Echo;
  }

 private:
  std::mt19937_64 random_;
};

void PlacePort(TunnelScript& script, Draw& draw, const PortLayout& ports, std::size_t slots) {
  script.slot = static_cast<std::size_t>(draw.Between(0, slots - 1));
  script.port = static_cast<std::uint16_t>(ports.firstPort + script.slot * ports.portsPerSlot +
                                           draw.Between(0, ports.portsPerSlot - 1));
}

// Lengths, target mode and fault of each behaviour.
void Shape(TunnelScript& script, Draw& draw) {
  const std::uint64_t stream = draw.LogBetween(kKiB, 256 * kKiB);
  const TargetMode echoOrDuplex = draw.Between(0, 1) ? TargetMode::Echo : TargetMode::Duplex;
  switch (script.behaviour) {
    case Behaviour::Echo:
    case Behaviour::SlowHead:
      script.up = script.behaviour == Behaviour::SlowHead ? 4 * kKiB : stream;
      break;
    case Behaviour::Duplex:
      script.mode = TargetMode::Duplex;
      script.up = stream;
      script.down = draw.LogBetween(kKiB, 256 * kKiB);
      break;
    case Behaviour::Bulk:
      script.mode = TargetMode::Duplex;
      script.up = draw.Between(4 * kMiB, 16 * kMiB);
      script.down = draw.Between(4 * kMiB, 16 * kMiB);
      script.chunkMax = 256 * kKiB;
      script.thinkMax = std::chrono::milliseconds(0);
      break;
    case Behaviour::ServerFin:
      script.mode = TargetMode::SendThenFin;
      script.down = stream;
      break;
    case Behaviour::ClientFin:
      script.mode = TargetMode::ReadToEnd;
      script.up = stream;
      script.down = 4 * kKiB;
      break;
    case Behaviour::VanishReset:
    case Behaviour::VanishClose:
      script.mode = echoOrDuplex;
      script.up = std::max(stream, 4 * kKiB);
      script.down = script.mode == TargetMode::Duplex ? script.up : 0;
      script.vanishAt = draw.Between(0, script.up - 1);
      break;
    case Behaviour::Refused407:
    case Behaviour::Refused502:
    case Behaviour::UpstreamStall:
      script.fault = script.behaviour == Behaviour::Refused407   ? UpstreamFault::Refuse407
                     : script.behaviour == Behaviour::Refused502 ? UpstreamFault::Refuse502
                                                                 : UpstreamFault::Stall;
      script.up = 4 * kKiB;
      break;
    case Behaviour::UpstreamReset:
      // Longer than the most the upstream lets through, so the reset always falls mid-stream.
      script.fault = UpstreamFault::ResetMidStream;
      script.mode = echoOrDuplex;
      script.up = draw.LogBetween(64 * kKiB, 256 * kKiB);
      script.down = script.mode == TargetMode::Duplex ? script.up : 0;
      break;
  }
}

// About eight to thirty writes whatever the length, so that a paced tunnel lives for a few dozen
// pauses at most.
std::size_t ChunkMax(std::uint64_t up) { return static_cast<std::size_t>(std::clamp(up / 8, kKiB, 256 * kKiB)); }

}  // namespace

std::string_view Name(Behaviour behaviour) {
  static constexpr std::array<std::string_view, kBehaviourCount> kNames{
      "echo",         "duplex",    "bulk",        "server-fin",  "client-fin",     "vanish-reset",
      "vanish-close", "slow-head", "refused-407", "refused-502", "upstream-reset", "upstream-stall"};
  return kNames[static_cast<std::size_t>(behaviour)];
}

TunnelScript PlanTunnel(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports,
                        std::chrono::milliseconds thinkMax) {
  Draw draw(Mix(runSeed ^ Mix(id ^ 0x7e57)));
  TunnelScript script;
  script.id = id;
  script.behaviour = draw.FromMixture();
  script.protocol = draw.Between(0, 1) ? bench::ClientKind::Socks5 : bench::ClientKind::Connect;
  PlacePort(script, draw, ports, ports.slots);
  script.thinkMax = thinkMax;
  Shape(script, draw);
  if (script.chunkMax == 0) script.chunkMax = ChunkMax(script.up);
  return script;
}

TunnelScript PlanProbe(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports, std::size_t slots) {
  Draw draw(Mix(runSeed ^ Mix(id ^ 0x9806e)));
  TunnelScript script;
  script.id = id;
  script.protocol = draw.Between(0, 1) ? bench::ClientKind::Socks5 : bench::ClientKind::Connect;
  PlacePort(script, draw, ports, slots);
  script.up = 16 * kKiB;
  script.chunkMax = ChunkMax(script.up);
  script.probe = true;
  return script;
}

}  // namespace qor::soak
