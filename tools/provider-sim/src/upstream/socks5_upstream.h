#pragma once
// The upstream's SOCKS5 side (RFC 1928 with the user/password sub-negotiation of RFC 1929).
// Only user/password is accepted as method; only CONNECT as command.

#include <cstdint>

#include "upstream/buffered_stream.h"
#include "upstream/upstream_context.h"

namespace provsim {

awaitable<void> ServeSocks5Client(BufferedStream& client, std::uint16_t port, UpstreamContext context);

}  // namespace provsim
