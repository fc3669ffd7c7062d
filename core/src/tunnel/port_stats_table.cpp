#include "tunnel/port_stats_table.h"

namespace qor::CommonTcp {

ConnectionTally PortStatsTable::ForConnection(std::int64_t index, std::int64_t port) {
  std::lock_guard lock(mu_);
  Entry& entry = byPort_[port];
  entry.index = index;
  if (!entry.stats) entry.stats = std::make_shared<PortStats>();
  // The table only reads them; the connection counts in them.
  return {std::const_pointer_cast<PortStats>(entry.stats), logs_.ForConnection(index)};
}

void PortStatsTable::ForgetLog(std::int64_t index) {
  std::lock_guard lock(mu_);
  logs_.Forget(index);
}

void PortStatsTable::Forget(const std::vector<std::int64_t>& ports) {
  std::lock_guard lock(mu_);
  for (const std::int64_t port : ports) byPort_.erase(port);
}

void PortStatsTable::Clear() {
  std::lock_guard lock(mu_);
  byPort_.clear();
  logs_.Clear();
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

qor::Proxy::RequestLogSetting PortStatsTable::LogSetting() const {
  std::lock_guard lock(mu_);
  return logs_.Setting();
}

void PortStatsTable::SetRequestLog(const qor::Proxy::RequestLogSetting& setting) {
  std::lock_guard lock(mu_);
  logs_.Apply(setting);
}

RequestLogPage PortStatsTable::ReadLog(std::int64_t index, std::int64_t after, std::size_t limit) const {
  std::shared_ptr<const RequestLog> log;
  {
    std::lock_guard lock(mu_);
    log = logs_.Find(index);
  }
  return log ? log->Read(after, limit) : RequestLogPage{};
}

}  // namespace qor::CommonTcp
