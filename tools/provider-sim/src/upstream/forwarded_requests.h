#pragma once
// Absolute-URI requests on one client connection, as a real upstream proxy serves them: each
// request on its own is admitted (its own Proxy-Authorization, its own login record), sent to its
// own target without the proxy's header fields, and answered whole before the next is read. A
// target stays connected while the requests keep going to it.

#include <cstdint>
#include <optional>

#include "upstream/buffered_stream.h"
#include "upstream/http_head.h"
#include "upstream/upstream_context.h"

namespace provsim {

// Serves `first` and the requests after it until the connection ends; a CONNECT among them is
// handed back for the caller to tunnel.
awaitable<std::optional<HttpHead>> ServeForwardedRequests(BufferedStream& client, std::uint16_t port,
                                                          UpstreamContext context, HttpHead first);

}  // namespace provsim
