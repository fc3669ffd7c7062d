#pragma once
// An HTTP request's Proxy-Authorization checked at the gate: every request on a connection needs
// its own, as a real upstream asks. A refusal is answered with 407 here.

#include <cstdint>
#include <optional>

#include "upstream/buffered_stream.h"
#include "upstream/http_head.h"
#include "upstream/upstream_gate.h"

namespace provsim {

// `target` is "host:port" as the admin record shows it.
awaitable<std::optional<Admission>> AdmitHttpRequest(BufferedStream& client, UpstreamGate& gate, std::uint16_t port,
                                                     const HttpHead& head, std::string target);

}  // namespace provsim
