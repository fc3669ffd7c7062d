#pragma once
// The built-in IP-echo host "ip.sim" (ports 80 and 443, plain HTTP on both): answers every
// request with a JSON report of the exit IP and the targeting the connection was admitted with.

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

// Answers one request whose head was read (its body is read here); false when the connection
// cannot carry another request.
awaitable<bool> AnswerEcho(BufferedStream& client, const Admission& admission, const HttpHead& request);

// Serves requests on a tunnel until the client ends or asks to close.
awaitable<void> ServeEcho(BufferedStream& client, const Admission& admission);

}  // namespace provsim
