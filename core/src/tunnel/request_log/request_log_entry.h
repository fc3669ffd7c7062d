#pragma once
// One entry of a proxy's request log: a SOCKS5 or CONNECT tunnel from its request to its end, or
// one plain-HTTP request and its answer. Fixed size and trivially copyable, so that writing one
// into its slot allocates nothing; texts past their bound are cut (kTargetMax and so on). Never a
// query string, a header or a body: the path is cut at '?' and '#'.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "tunnel/port_stats.h"
#include "tunnel/request_log/fixed_text.h"

namespace qor::CommonTcp {

enum class LoggedProtocol : std::uint8_t { Socks5, Connect, Http };

// "open" while the tunnel runs, "ok" once it ended having reached the target (a plain request
// that got no answer too: its status stays 0), else the counters' failure cause.
enum class LoggedResult : std::uint8_t {
  Open,
  Ok,
  ClientHandshake,
  UpstreamUnreachable,
  UpstreamRefused,
  UpstreamTimeout
};

// The control API's names: "socks5", "connect", "http"; "open", "ok", "client_handshake", ...
std::string_view ProtocolName(LoggedProtocol protocol);
std::string_view ResultName(LoggedResult result);
LoggedResult ResultOf(FailureCause cause);

// Bounds of the texts, in octets.
inline constexpr std::size_t kClientMax = 47;   // "[IPv6]:port" whole
inline constexpr std::size_t kSessionMax = 11;  // the composer's ids have 8
inline constexpr std::size_t kMethodMax = 11;
inline constexpr std::size_t kTargetMax = 63;  // "host:port"
inline constexpr std::size_t kPathMax = 63;
inline constexpr std::size_t kErrorMax = 115;  // the counters' failure texts fit whole, but for long host names

struct RequestLogEntry {
  std::int64_t id = 0;      // per proxy from 1, in opening order; 0: an empty slot
  std::int64_t change = 0;  // the proxy's change number of the entry's last update
  std::int64_t timeMs = 0;  // when it opened, ms since the epoch
  std::int64_t up = 0;      // octets the client sent: a request's head and body, or a tunnel's payload
  std::int64_t down = 0;    // octets the client got: an answer whole, or a tunnel's payload
  std::int64_t durationMs = 0;
  std::int32_t connectMs = -1;  // until the upstream answered; -1: it never did
  std::uint16_t port = 0;       // the local port
  std::uint16_t status = 0;     // plain HTTP: the answer's; a tunnel: the HTTP upstream's answer to CONNECT
  LoggedProtocol protocol = LoggedProtocol::Http;
  LoggedResult result = LoggedResult::Open;
  bool live = true;
  FixedText<kClientMax> client;
  FixedText<kSessionMax> session;
  FixedText<kMethodMax> method;
  FixedText<kTargetMax> target;
  FixedText<kPathMax> path;
  FixedText<kErrorMax> error;
};
static_assert(std::is_trivially_copyable_v<RequestLogEntry>);

}  // namespace qor::CommonTcp
