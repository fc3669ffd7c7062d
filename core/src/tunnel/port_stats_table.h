#pragma once
// The stats of the proxy ports that have served a connection, by port, each counted under its
// proxy's index. A port's stats are made at its first connection, so an idle port costs nothing
// here and a proxy's total walks only the ports that were used. A port that opens again starts
// from zero. Beside them, under the same lock (so a connection takes it once), the request log of
// each proxy that has served a connection: gone with its proxy, as the stats are.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "config/request_log_setting.h"
#include "tunnel/port_stats.h"
#include "tunnel/request_log/request_logs.h"

namespace qor::CommonTcp {

// Where one connection's outcome goes.
struct ConnectionTally {
  std::shared_ptr<PortStats> stats;
  std::shared_ptr<RequestLog> log;  // null while the request log is off
};

class PortStatsTable {
 public:
  explicit PortStatsTable(qor::Proxy::RequestLogSetting logSetting = {}) : logs_(logSetting) {}

  // The port's stats, made on first use and counted under the proxy `index` from then on, and
  // the proxy's request log.
  ConnectionTally ForConnection(std::int64_t index, std::int64_t port);
  // The ports start from zero: they opened again or their proxy went.
  void Forget(const std::vector<std::int64_t>& ports);
  // The proxy's request log goes.
  void ForgetLog(std::int64_t index);
  // Every port's stats and every log go.
  void Clear();
  // Zeros for a port that served no connection since it opened.
  TrafficSnapshot Snapshot(std::int64_t port) const;
  // Each proxy's total by index; a proxy none of whose ports was used is absent.
  std::unordered_map<std::int64_t, TrafficSnapshot> ByProxy() const;

  qor::Proxy::RequestLogSetting LogSetting() const;
  void SetRequestLog(const qor::Proxy::RequestLogSetting& setting);
  // The proxy's log entries (RequestLog::Read); none when it has no log.
  RequestLogPage ReadLog(std::int64_t index, std::int64_t after, std::size_t limit) const;

 private:
  struct Entry {
    std::int64_t index = 0;
    std::shared_ptr<const PortStats> stats;
  };

  mutable std::mutex mu_;
  std::unordered_map<std::int64_t, Entry> byPort_;
  RequestLogs logs_;
};

}  // namespace qor::CommonTcp
