#pragma once
// How one soak tunnel ended, as its client saw it.

#include <cstdint>
#include <string>
#include <string_view>

#include "target_ledger.h"
#include "tunnel_script.h"

namespace qor::soak {

enum class Ending : std::uint8_t {
  Completed,         // everything planned went and came back, and the end came as planned
  Vanished,          // the client went mid-stream, as planned
  ConnectFailed,     // no connection to the proxy port
  HandshakeRefused,  // the proxy answered the request with a refusal (HTTP status, SOCKS5 reply)
  HandshakeCut,      // the connection ended before the proxy answered
  HandshakeTimeout,  // nothing moved for too long before the tunnel opened
  InBand502,         // the tunnel opened, then the core's "502 connect to proxy error" text came
  EndedEarly,        // the tunnel opened, then ended before everything planned had passed
  Stuck,             // the tunnel opened, then nothing moved for too long
  Mismatch,          // an octet came back that was not the one sent
  Aborted,           // still running when the run ended
};
inline constexpr std::size_t kEndingCount = 11;

std::string_view Name(Ending ending);

struct ClientOutcome {
  TunnelScript script;
  Ending ending = Ending::Aborted;
  bool established = false;   // the proxy said the tunnel was open
  std::uint64_t checked = 0;  // octets that came back, each checked
  bool inBandWhole = false;   // the core's 502 text came whole (InBand502)
  bool endedByReset = false;
  std::string connectError;  // why the connection to the proxy port failed
  int httpStatus = 0;
  int socksReply = -1;
  Clock::time_point started{};
  Clock::time_point establishedAt{};
  Clock::time_point ended{};
  bool duringChange = false;      // its proxy was changed through the API during its life
  bool duringExhaustion = false;  // the core was short of descriptors during its life
};

}  // namespace qor::soak
