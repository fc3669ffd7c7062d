#pragma once
// The first octets a soak client sends through its tunnel: which tunnel it is and what the target
// is to do, so that the target knows both streams and can check every octet it receives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "stream.h"

namespace qor::soak {

enum class TargetMode : std::uint8_t {
  Echo = 1,         // send back every octet received, until the client's end
  Duplex = 2,       // check `up` octets and send `down` octets at the same time
  SendThenFin = 3,  // send `down` octets, then shut down the sending side
  ReadToEnd = 4,    // check `up` octets up to the client's end, then answer with `down` octets
};

struct TunnelHead {
  std::uint64_t id = 0;
  TargetMode mode = TargetMode::Echo;
  std::uint64_t up = 0;    // octets the client sends after the head
  std::uint64_t down = 0;  // octets the target sends (Echo: none of its own)
};

inline constexpr std::size_t kTunnelHeadSize = 32;

std::array<std::uint8_t, kTunnelHeadSize> EncodeHead(const TunnelHead& head);
// None when the octets are no head (wrong magic or mode): they were damaged on the way.
std::optional<TunnelHead> DecodeHead(std::span<const std::uint8_t, kTunnelHeadSize> octets);

// The two streams of tunnel `id` in the run seeded `runSeed`: client → target and back.
struct TunnelStreams {
  Stream up;
  Stream down;
};
TunnelStreams StreamsOf(std::uint64_t runSeed, std::uint64_t id);

}  // namespace qor::soak
