#pragma once
// What the measured proxy spends, read from /proc: CPU time and memory of its processes, and the
// descriptors it holds.

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace qor::bench {

struct ProcessUsage {
  double cpuSeconds = 0;  // user + system, all threads
  double rssKiB = 0;
  double pssKiB = 0;
};

// Summed over the processes; a process that is gone counts nothing.
ProcessUsage ReadUsage(const std::vector<pid_t>& pids);

struct DescriptorCount {
  std::size_t sockets = 0;
  std::size_t pipes = 0;
  std::size_t other = 0;  // files, event and timer descriptors, …

  std::size_t Total() const { return sockets + pipes + other; }
};

// The open descriptors of one process by kind; all zero when it is gone.
DescriptorCount CountDescriptors(pid_t pid);

}  // namespace qor::bench
