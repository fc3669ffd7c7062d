#pragma once
// The stats of the proxy ports that have served a connection, by port, each counted under its
// proxy's index. A port's stats are made at its first connection, so an idle port costs nothing
// here and a proxy's total walks only the ports that were used. A port that opens again starts
// from zero.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "tunnel/port_stats.h"

namespace qor::CommonTcp {

class PortStatsTable {
 public:
  // The port's stats, made on first use and counted under the proxy `index` from then on.
  std::shared_ptr<PortStats> ForConnection(std::int64_t index, std::int64_t port);
  // The ports start from zero: they opened again or their proxy went.
  void Forget(const std::vector<std::int64_t>& ports);
  void Clear();
  // Zeros for a port that served no connection since it opened.
  TrafficSnapshot Snapshot(std::int64_t port) const;
  // Each proxy's total by index; a proxy none of whose ports was used is absent.
  std::unordered_map<std::int64_t, TrafficSnapshot> ByProxy() const;

 private:
  struct Entry {
    std::int64_t index = 0;
    std::shared_ptr<const PortStats> stats;
  };

  mutable std::mutex mu_;
  std::unordered_map<std::int64_t, Entry> byPort_;
};

}  // namespace qor::CommonTcp
