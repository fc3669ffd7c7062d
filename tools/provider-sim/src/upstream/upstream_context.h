#pragma once
// What every upstream connection shares.

#include "upstream/upstream_gate.h"

namespace provsim {

struct UpstreamContext {
  UpstreamGate& gate;
  bool allow_any_target = false;  // else only loopback targets are dialled
};

}  // namespace provsim
