#pragma once
// Watches the core through the run on a thread of its own: its descriptors and memory once a
// second (the peak is a figure of the run), and whether it is still alive.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "proc_stats.h"

namespace qor::soak {

struct CoreSample {
  bench::DescriptorCount descriptors;
  double rssKiB = 0;
};

CoreSample SampleCore(pid_t pid);

class CoreWatch {
 public:
  explicit CoreWatch(ChildProcess& core) : core_(core) {}
  ~CoreWatch();

  void Start();
  void Stop();

  // The most descriptors and the most memory seen (each at its own moment).
  CoreSample Peak() const;
  // How the core ended, if it did while watched.
  std::optional<std::string> Crash() const;

 private:
  void Run();

  ChildProcess& core_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  CoreSample peak_;
  std::optional<std::string> crash_;
  std::thread thread_;
};

}  // namespace qor::soak
