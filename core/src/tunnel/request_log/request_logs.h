#pragma once
// The request logs of the proxies by index, and the one setting they follow. A proxy's log is
// made at its first connection; switched off, there is none and nothing is recorded. Not
// synchronised: the table that holds it guards it with its own lock (port_stats_table.h).

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "config/request_log_setting.h"
#include "tunnel/request_log/request_log.h"

namespace qor::CommonTcp {

class RequestLogs {
 public:
  explicit RequestLogs(qor::Proxy::RequestLogSetting setting) : setting_(setting) {}

  // The proxy's log, made on first use; null while logging is off.
  std::shared_ptr<RequestLog> ForConnection(std::int64_t index);
  // The proxy's log, or null when it has none.
  std::shared_ptr<const RequestLog> Find(std::int64_t index) const;
  void Forget(std::int64_t index) { byIndex_.erase(index); }
  void Clear() { byIndex_.clear(); }

  const qor::Proxy::RequestLogSetting& Setting() const { return setting_; }
  // Off empties every log; another capacity resizes each, keeping its newest entries.
  void Apply(const qor::Proxy::RequestLogSetting& setting);

 private:
  qor::Proxy::RequestLogSetting setting_;
  std::unordered_map<std::int64_t, std::shared_ptr<RequestLog>> byIndex_;
};

}  // namespace qor::CommonTcp
