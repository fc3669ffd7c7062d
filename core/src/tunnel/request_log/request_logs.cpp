#include "tunnel/request_log/request_logs.h"

namespace qor::CommonTcp {

std::shared_ptr<RequestLog> RequestLogs::ForConnection(std::int64_t index) {
  if (!setting_.enabled) return nullptr;
  std::shared_ptr<RequestLog>& log = byIndex_[index];
  if (!log) log = std::make_shared<RequestLog>(static_cast<std::size_t>(setting_.capacity));
  return log;
}

std::shared_ptr<const RequestLog> RequestLogs::Find(std::int64_t index) const {
  const auto found = byIndex_.find(index);
  return found == byIndex_.end() ? nullptr : found->second;
}

void RequestLogs::Apply(const qor::Proxy::RequestLogSetting& setting) {
  if (!setting.enabled) {
    byIndex_.clear();
  } else if (setting.capacity != setting_.capacity) {
    for (auto& [index, log] : byIndex_) log = log->Resized(static_cast<std::size_t>(setting.capacity));
  }
  setting_ = setting;
}

}  // namespace qor::CommonTcp
