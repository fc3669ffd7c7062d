#pragma once
// The stats of every open proxy port, by port. A port that opens again starts from zero; the
// table is touched when ports open and when stats are read, never per connection.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "tunnel/port_stats.h"

namespace qor::CommonTcp {

class PortStatsTable {
 public:
  void Set(std::int64_t port, std::shared_ptr<PortStats> stats) {
    std::lock_guard lock(mu_);
    byPort_[port] = std::move(stats);
  }
  void Clear() {
    std::lock_guard lock(mu_);
    byPort_.clear();
  }
  // Zeros for a port that never opened.
  TrafficSnapshot Snapshot(std::int64_t port) const {
    std::shared_ptr<const PortStats> stats;
    {
      std::lock_guard lock(mu_);
      const auto found = byPort_.find(port);
      if (found == byPort_.end()) return {};
      stats = found->second;
    }
    return stats->Snapshot();
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::int64_t, std::shared_ptr<const PortStats>> byPort_;
};

}  // namespace qor::CommonTcp
