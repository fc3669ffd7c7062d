/*
 * Samples the core's process about once a second until it ends or the thread is stopped, and keeps
 * the peaks and the way it ended behind the mutex that the getters share.
 */
#include "core_watch.h"

#include <algorithm>

namespace qor::soak {

CoreSample SampleCore(pid_t pid) { return {bench::CountDescriptors(pid), bench::ReadUsage({pid}).rssKiB}; }

CoreSample CoreWatch::Peak() const {
  std::lock_guard lock(mu_);
  return peak_;
}

std::optional<std::string> CoreWatch::Crash() const {
  std::lock_guard lock(mu_);
  return crash_;
}

void CoreWatch::Run() {
  for (;;) {
    const std::string ended = core_.HowItEnded();
    // Sampled before the lock is taken, so reading the figures never holds up a getter.
    const CoreSample sample = !ended.empty() ? CoreSample{} : SampleCore(core_.Pid());
    {
      std::lock_guard lock(mu_);
      if (!ended.empty()) {
        crash_ = ended;
        return;
      }
      // The count is replaced whole, so its parts belong to one moment.
      if (sample.descriptors.Total() > peak_.descriptors.Total()) peak_.descriptors = sample.descriptors;
      peak_.rssKiB = std::max(peak_.rssKiB, sample.rssKiB);
    }
    if (thread_.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1))) return;
  }
}

}  // namespace qor::soak
