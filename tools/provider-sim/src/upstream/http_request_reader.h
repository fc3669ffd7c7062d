#pragma once
// The next request head of an HTTP client; a head that is too large or malformed is answered
// (431, 400) here and ends the connection.

#include <optional>

#include "upstream/buffered_stream.h"
#include "upstream/http_head.h"

namespace provsim {

// Nothing when the client is done or was refused.
awaitable<std::optional<HttpHead>> ReadRequestHead(BufferedStream& client);

}  // namespace provsim
