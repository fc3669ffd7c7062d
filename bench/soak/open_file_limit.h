#pragma once
// The soft open-file limit of a running program (the core under soak), read and moved from
// outside it; its hard limit stays.

#include <sys/resource.h>
#include <sys/types.h>

namespace qor::soak {

// 0 when it cannot be read.
rlim_t OpenFileLimit(pid_t pid);
// Clamped to the hard limit; false when the limit could not be moved.
bool SetOpenFileLimit(pid_t pid, rlim_t soft);

}  // namespace qor::soak
