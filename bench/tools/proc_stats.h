#pragma once
// What the measured proxy spends, read from /proc: CPU time and memory of its processes.

#include <sys/types.h>

#include <vector>

namespace qor::bench {

struct ProcessUsage {
  double cpuSeconds = 0;  // user + system, all threads
  double rssKiB = 0;
  double pssKiB = 0;
};

// Summed over the processes; a process that is gone counts nothing.
ProcessUsage ReadUsage(const std::vector<pid_t>& pids);

}  // namespace qor::bench
