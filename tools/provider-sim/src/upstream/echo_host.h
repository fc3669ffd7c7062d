#pragma once
// The built-in IP-echo host "ip.sim" (ports 80 and 443, plain HTTP on both): answers every
// request with a JSON report of the exit IP and the targeting the connection was admitted with.

#include <optional>

#include <nlohmann/json.hpp>

#include "upstream/buffered_stream.h"
#include "upstream/http_head.h"
#include "upstream/target_address.h"
#include "upstream/upstream_gate.h"

namespace provsim {

inline constexpr std::string_view kEchoHostName = "ip.sim";

bool IsEchoHost(const TargetAddress& target);
bool IsEchoPort(std::uint16_t port);

// {"ip", "account", "zone", "country", "state", "city", "asn", "session", "session_time"}
nlohmann::ordered_json EchoReport(const Admission& admission);

// Serves requests until the client ends or asks to close; `first_request` was already read.
awaitable<void> ServeEcho(BufferedStream& client, const Admission& admission, std::optional<HttpHead> first_request);

}  // namespace provsim
