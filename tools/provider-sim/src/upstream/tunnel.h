#pragma once
// After a client is admitted: reach its target (the echo host, or a dialled connection) and
// carry the octets. The protocol decides what the client is told at each outcome.

#include <string>

#include "upstream/buffered_stream.h"
#include "upstream/target_address.h"
#include "upstream/upstream_gate.h"

namespace provsim {

struct TunnelPlan {
  std::string success_answer;      // to the client once the target is reached; may be empty
  std::string not_allowed_answer;  // the target is outside what may be dialled
  std::string unreachable_answer;
};

awaitable<void> OpenTunnel(BufferedStream& client, const TargetAddress& target, const Admission& admission,
                           TunnelPlan plan, bool allow_any_target);

}  // namespace provsim
