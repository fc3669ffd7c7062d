/*
 * Counts what the tunnels of one port do and turns the counts into snapshots that can be summed
 * and judged. Opened and Failed each stamp their event past the other kind's last stamp, and
 * Status compares the two stamps to tell which came last. The counters are relaxed atomics read
 * one by one, so a snapshot taken while tunnels run may mix moments.
 */
#include "tunnel/port_stats.h"

#include <algorithm>
#include <chrono>

namespace qor::CommonTcp {

std::string_view CauseName(FailureCause cause) {
  switch (cause) {
    case FailureCause::ClientHandshake:
      return "client_handshake";
    case FailureCause::UpstreamUnreachable:
      return "upstream_unreachable";
    case FailureCause::UpstreamRefused:
      return "upstream_refused";
    case FailureCause::UpstreamTimeout:
      return "upstream_timeout";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new cause is left out above.
  return "unknown";
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void TrafficSnapshot::Add(const TrafficSnapshot& other) {
  open += other.open;
  opened += other.opened;
  up += other.up;
  down += other.down;
  for (std::size_t i = 0; i < kFailureCauses; ++i) failures[i] += other.failures[i];
  lastSuccessMs = std::max(lastSuccessMs, other.lastSuccessMs);
  // Strictly later: on equal stamps this snapshot keeps its own failure. Stamp, cause and text
  // move together so that they describe one event.
  if (other.lastFailureMs > lastFailureMs) {
    lastFailureMs = other.lastFailureMs;
    lastCause = other.lastCause;
    lastFailure = other.lastFailure;
  }
}

std::string_view TrafficSnapshot::Status() const {
  if (lastFailureMs == 0 && lastSuccessMs == 0) return "idle";
  return lastFailureMs > lastSuccessMs ? "failing" : "working";
}

void PortStats::Opened() {
  open_.fetch_add(1, std::memory_order_relaxed);
  opened_.fetch_add(1, std::memory_order_relaxed);
  // With a failure stamped 1000 and the clock still at 1000, this stores 1001, so Status reads
  // "working".
  lastSuccessMs_.store(std::max(NowMs(), lastFailureMs_.load(std::memory_order_relaxed) + 1),
                       std::memory_order_relaxed);
}

void PortStats::Failed(FailureCause cause, std::string text) {
  failures_[static_cast<std::size_t>(cause)].fetch_add(1, std::memory_order_relaxed);
  const std::int64_t stamp = std::max(NowMs(), lastSuccessMs_.load(std::memory_order_relaxed) + 1);
  std::lock_guard lock(mu_);
  lastFailureMs_.store(stamp, std::memory_order_relaxed);
  lastCause_ = cause;
  lastFailure_ = std::move(text);
}

TrafficSnapshot PortStats::Snapshot() const {
  TrafficSnapshot snapshot;
  snapshot.open = open_.load(std::memory_order_relaxed);
  snapshot.opened = opened_.load(std::memory_order_relaxed);
  snapshot.up = up_.load(std::memory_order_relaxed);
  snapshot.down = down_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < kFailureCauses; ++i) snapshot.failures[i] = failures_[i].load(std::memory_order_relaxed);
  snapshot.lastSuccessMs = lastSuccessMs_.load(std::memory_order_relaxed);
  // Failed writes stamp, cause and text under this lock, so the three copied here belong to the
  // same failure.
  std::lock_guard lock(mu_);
  snapshot.lastFailureMs = lastFailureMs_.load(std::memory_order_relaxed);
  snapshot.lastCause = lastCause_;
  snapshot.lastFailure = lastFailure_;
  return snapshot;
}

}  // namespace qor::CommonTcp
