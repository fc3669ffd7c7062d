#pragma once
// What every upstream connection shares.

#include <chrono>

#include "upstream/upstream_gate.h"

namespace provsim {

struct UpstreamContext {
  UpstreamGate& gate;
  bool allow_any_target = false;        // else only loopback targets are dialled
  std::chrono::seconds idle_close{60};  // see Options::idle_close
};

}  // namespace provsim
