#pragma once
// Watches the core through the run on a thread of its own: its descriptors and memory once a
// second (the peak is a figure of the run), and whether it is still alive.

#include <mutex>
#include <optional>
#include <string>

#include "proc_stats.h"
#include "stoppable_thread.h"
#include "support/child_process.h"

namespace qor::soak {

using test_support::ChildProcess;

struct CoreSample {
  bench::DescriptorCount descriptors;
  double rssKiB = 0;
};

CoreSample SampleCore(pid_t pid);

class CoreWatch {
 public:
  explicit CoreWatch(ChildProcess& core) : core_(core) {}

  void Start() {
    thread_.Start([this] { Run(); });
  }
  void Stop() { thread_.Stop(); }

  // The most descriptors and the most memory seen (each at its own moment).
  CoreSample Peak() const;
  // How the core ended, if it did while watched.
  std::optional<std::string> Crash() const;

 private:
  void Run();

  ChildProcess& core_;
  mutable std::mutex mu_;  // guards peak_ and crash_
  CoreSample peak_;
  std::optional<std::string> crash_;
  StoppableThread thread_;
};

}  // namespace qor::soak
