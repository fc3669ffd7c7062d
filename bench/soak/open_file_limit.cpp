/*
 * Reads and moves another process's soft descriptor limit through prlimit.
 */
#include "open_file_limit.h"

#include <algorithm>

namespace qor::soak {

rlim_t OpenFileLimit(pid_t pid) {
  rlimit limit{};
  if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return 0;
  return limit.rlim_cur;
}

bool SetOpenFileLimit(pid_t pid, rlim_t soft) {
  rlimit limit{};
  // Read first, because prlimit sets both limits together and the hard one must go back unchanged.
  if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
  limit.rlim_cur = std::min(soft, limit.rlim_max);
  return ::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

}  // namespace qor::soak
