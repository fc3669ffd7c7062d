#pragma once
// The process's open-file limit: every listening port and every tunnel end holds a descriptor,
// so the limit bounds how many ports the core can open.

#include <cstdint>
#include <string>

#include "util/error.h"

namespace qor {

struct OpenFileLimit {
  std::int64_t soft = 0;
  std::int64_t hard = 0;
};

// Descriptors kept free for tunnels (two each) and the core's own files when ports are asked for.
inline constexpr std::int64_t kTunnelDescriptorHeadroom = 512;

OpenFileLimit CurrentOpenFileLimit();
// Raises the soft limit to the hard one (what an unprivileged process may do) and returns the
// limit in force afterwards.
OpenFileLimit RaiseOpenFileLimit();
// Descriptors this process holds now.
std::int64_t OpenDescriptorCount();

// Refuses, with a text naming the limit and what to raise, when `ports` more listening ports
// (after `freed` of the open ones close) would leave fewer than the headroom free.
Error CheckRoomForPorts(std::int64_t ports, std::int64_t freed = 0);
// The refusal's text, for the figures given.
std::string NoRoomForPortsText(std::int64_t ports, std::int64_t open, std::int64_t limit);

}  // namespace qor
