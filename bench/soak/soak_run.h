#pragma once
// One soak run: the core in a directory of its own behind the upstream stand-in and the target,
// a warm-up, the measured load with control-API churn and a span without descriptors, then the
// drain and the settle before the last look at the core.

#include "soak_result.h"

namespace qor::soak {

SoakResult RunSoak(const SoakOptions& options);

}  // namespace qor::soak
