#include "model/request_log_entry.h"

namespace qor::app {

bool RequestLogEntry::failed() const {
  return result != QLatin1String("ok") && result != QLatin1String("open");
}

std::optional<RequestLogEntry> RequestLogEntry::fromJson(const Json& json) {
  RequestLogEntry entry;
  if (!json.is_object() || !readRequired(json, "id", entry.id) ||
      !readRequired(json, "change", entry.change) || !readRequired(json, "time", entry.timeMs) ||
      !readRequired(json, "port", entry.port) || !readRequired(json, "client", entry.client) ||
      !readRequired(json, "protocol", entry.protocol) ||
      !readRequired(json, "target", entry.target) || !readRequired(json, "method", entry.method) ||
      !readRequired(json, "path", entry.path) || !readRequired(json, "live", entry.live) ||
      !readRequired(json, "result", entry.result) || !readRequired(json, "error", entry.error) ||
      !readRequired(json, "status", entry.status) ||
      !readRequired(json, "session", entry.session) || !readRequired(json, "up", entry.up) ||
      !readRequired(json, "down", entry.down) ||
      !readRequired(json, "connect_ms", entry.connectMs) ||
      !readRequired(json, "duration_ms", entry.durationMs)) {
    return std::nullopt;
  }
  return entry;
}

std::vector<RequestLogEntry> RequestLogEntry::listFromPayload(const Json& payload) {
  std::vector<RequestLogEntry> list;
  const auto entries = payload.is_object() ? payload.find("entries") : payload.end();
  if (entries == payload.end() || !entries->is_array()) return list;
  for (const Json& json : *entries) {
    if (auto entry = fromJson(json)) list.push_back(std::move(*entry));
  }
  return list;
}

}  // namespace qor::app
