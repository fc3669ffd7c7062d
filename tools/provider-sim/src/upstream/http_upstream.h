#pragma once
// The upstream's HTTP side: CONNECT, or one request with an absolute "http://" URI, each with
// "Proxy-Authorization: Basic". Wrong or missing credentials get 407.

#include <cstdint>

#include "upstream/buffered_stream.h"
#include "upstream/upstream_context.h"

namespace provsim {

awaitable<void> ServeHttpClient(BufferedStream& client, std::uint16_t port, UpstreamContext context);

}  // namespace provsim
