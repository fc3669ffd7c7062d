/*
 * Packs a tunnel's head into 32 octets, unpacks it again with checks, and derives both streams
 * from the run seed and tunnel id, so the two ends agree without sending a seed.
 */
#include "tunnel_head.h"

#include <algorithm>

namespace qor::soak {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'Q', 'S', 'K', '1'};

// Shifts fix the order whatever the host: 0x0102 becomes 02 01 and six zeros.
void Put64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  // Widened before the shift, since a promoted int cannot be shifted by 32 or more.
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

}  // namespace

// magic (4) | mode (1) | zero (3) | id (8) | up (8) | down (8)
std::array<std::uint8_t, kTunnelHeadSize> EncodeHead(const TunnelHead& head) {
  std::array<std::uint8_t, kTunnelHeadSize> octets{};
  std::copy(kMagic.begin(), kMagic.end(), octets.begin());
  octets[4] = static_cast<std::uint8_t>(head.mode);
  Put64(&octets[8], head.id);
  Put64(&octets[16], head.up);
  Put64(&octets[24], head.down);
  return octets;
}

std::optional<TunnelHead> DecodeHead(std::span<const std::uint8_t, kTunnelHeadSize> octets) {
  if (!std::equal(kMagic.begin(), kMagic.end(), octets.begin())) return std::nullopt;
  // Checked before the cast below, so Play's switch only meets listed modes.
  if (octets[4] < 1 || octets[4] > static_cast<std::uint8_t>(TargetMode::ReadToEnd)) return std::nullopt;
  if (octets[5] != 0 || octets[6] != 0 || octets[7] != 0) return std::nullopt;
  return TunnelHead{Get64(&octets[8]), static_cast<TargetMode>(octets[4]), Get64(&octets[16]), Get64(&octets[24])};
}

TunnelStreams StreamsOf(std::uint64_t runSeed, std::uint64_t id) {
  const std::uint64_t base = Mix(runSeed ^ Mix(id));
  // The two tags give the directions different seeds from one base.
  return {Stream(Mix(base ^ 'U')), Stream(Mix(base ^ 'D'))};
}

}  // namespace qor::soak
