#include "tunnel_spec.h"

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

void PlacePort(TunnelSpec& spec, Draw& draw, const PortLayout& ports, std::size_t slots) {
  spec.slot = static_cast<std::size_t>(draw.Between(0, slots - 1));
  spec.port = static_cast<std::uint16_t>(ports.firstPort + spec.slot * ports.portsPerSlot +
                                         draw.Between(0, ports.portsPerSlot - 1));
}

// Lengths, target mode and fault of each behaviour.
void Shape(TunnelSpec& spec, Draw& draw) {
  const std::uint64_t stream = draw.LogBetween(kKiB, 256 * kKiB);
  const TargetMode echoOrDuplex = draw.Between(0, 1) ? TargetMode::Echo : TargetMode::Duplex;
  switch (spec.behaviour) {
    case Behaviour::Echo:
    case Behaviour::SlowHead:
      spec.up = spec.behaviour == Behaviour::SlowHead ? 4 * kKiB : stream;
      break;
    case Behaviour::Duplex:
      spec.mode = TargetMode::Duplex;
      spec.up = stream;
      spec.down = draw.LogBetween(kKiB, 256 * kKiB);
      break;
    case Behaviour::Bulk:
      spec.mode = TargetMode::Duplex;
      spec.up = draw.Between(4 * kMiB, 16 * kMiB);
      spec.down = draw.Between(4 * kMiB, 16 * kMiB);
      spec.chunkMax = 256 * kKiB;
      spec.thinkMax = std::chrono::milliseconds(0);
      break;
    case Behaviour::ServerFin:
      spec.mode = TargetMode::SendThenFin;
      spec.down = stream;
      break;
    case Behaviour::ClientFin:
      spec.mode = TargetMode::ReadToEnd;
      spec.up = stream;
      spec.down = 4 * kKiB;
      break;
    case Behaviour::VanishReset:
    case Behaviour::VanishClose:
      spec.mode = echoOrDuplex;
      spec.up = std::max(stream, 4 * kKiB);
      spec.down = spec.mode == TargetMode::Duplex ? spec.up : 0;
      spec.vanishAt = draw.Between(0, spec.up - 1);
      break;
    case Behaviour::Refused407:
    case Behaviour::Refused502:
    case Behaviour::UpstreamStall:
      spec.fault = spec.behaviour == Behaviour::Refused407   ? UpstreamFault::Refuse407
                   : spec.behaviour == Behaviour::Refused502 ? UpstreamFault::Refuse502
                                                             : UpstreamFault::Stall;
      spec.up = 4 * kKiB;
      break;
    case Behaviour::UpstreamReset:
      // Longer than the most the upstream lets through, so the reset always falls mid-stream.
      spec.fault = UpstreamFault::ResetMidStream;
      spec.mode = echoOrDuplex;
      spec.up = draw.LogBetween(64 * kKiB, 256 * kKiB);
      spec.down = spec.mode == TargetMode::Duplex ? spec.up : 0;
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

TunnelSpec PlanTunnel(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports,
                      std::chrono::milliseconds thinkMax) {
  Draw draw(Mix(runSeed ^ Mix(id ^ 0x7e57)));
  TunnelSpec spec;
  spec.id = id;
  spec.behaviour = draw.FromMixture();
  spec.protocol = draw.Between(0, 1) ? bench::ClientKind::Socks5 : bench::ClientKind::Connect;
  PlacePort(spec, draw, ports, ports.slots);
  spec.thinkMax = thinkMax;
  Shape(spec, draw);
  if (spec.chunkMax == 0) spec.chunkMax = ChunkMax(spec.up);
  return spec;
}

TunnelSpec PlanProbe(std::uint64_t runSeed, std::uint64_t id, const PortLayout& ports, std::size_t slots) {
  Draw draw(Mix(runSeed ^ Mix(id ^ 0x9806e)));
  TunnelSpec spec;
  spec.id = id;
  spec.protocol = draw.Between(0, 1) ? bench::ClientKind::Socks5 : bench::ClientKind::Connect;
  PlacePort(spec, draw, ports, slots);
  spec.up = 16 * kKiB;
  spec.chunkMax = ChunkMax(spec.up);
  spec.probe = true;
  return spec;
}

}  // namespace qor::soak
