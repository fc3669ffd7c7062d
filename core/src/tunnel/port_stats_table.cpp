#include "tunnel/port_stats_table.h"

namespace qor::CommonTcp {

std::shared_ptr<PortStats> PortStatsTable::ForConnection(std::int64_t index, std::int64_t port) {
  std::lock_guard lock(mu_);
  Entry& entry = byPort_[port];
  entry.index = index;
  if (!entry.stats) entry.stats = std::make_shared<PortStats>();
  // The table only reads them; the connection counts in them.
  return std::const_pointer_cast<PortStats>(entry.stats);
}

void PortStatsTable::Forget(const std::vector<std::int64_t>& ports) {
  std::lock_guard lock(mu_);
  for (const std::int64_t port : ports) byPort_.erase(port);
}

void PortStatsTable::Clear() {
  std::lock_guard lock(mu_);
  byPort_.clear();
}

TrafficSnapshot PortStatsTable::Snapshot(std::int64_t port) const {
  std::shared_ptr<const PortStats> stats;
  {
    std::lock_guard lock(mu_);
    const auto found = byPort_.find(port);
    if (found == byPort_.end()) return {};
    stats = found->second.stats;
  }
  return stats->Snapshot();
}

std::unordered_map<std::int64_t, TrafficSnapshot> PortStatsTable::ByProxy() const {
  std::vector<Entry> used;
  {
    std::lock_guard lock(mu_);
    used.reserve(byPort_.size());
    for (const auto& [port, entry] : byPort_) used.push_back(entry);
  }
  std::unordered_map<std::int64_t, TrafficSnapshot> totals;
  for (const Entry& entry : used) totals[entry.index].Add(entry.stats->Snapshot());
  return totals;
}

}  // namespace qor::CommonTcp
