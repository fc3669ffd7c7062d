/*
 * Turns one request-log entry into the object that getRequestLog puts in its "entries" list,
 * copying the stored values and working out the duration.
 */
#include "api/handlers/request_log_json.h"

#include <algorithm>

namespace qor::Api {

nlohmann::ordered_json RequestLogEntryJson(const CommonTcp::RequestLogEntry& entry, std::int64_t nowMs) {
  // A live entry that began at 5000 shows 2500 when nowMs is 7500. If nowMs lies before the start,
  // the result is 0 and not negative.
  const std::int64_t durationMs = entry.live ? std::max<std::int64_t>(0, nowMs - entry.timeMs) : entry.durationMs;
  return {{"id", entry.id},
          {"change", entry.change},
          {"time", entry.timeMs},
          {"port", entry.port},
          {"client", entry.client.View()},
          {"protocol", CommonTcp::ProtocolName(entry.protocol)},
          {"target", entry.target.View()},
          {"method", entry.method.View()},
          {"path", entry.path.View()},
          {"live", entry.live},
          {"result", CommonTcp::ResultName(entry.result)},
          {"error", entry.error.View()},
          {"status", entry.status},
          {"session", entry.session.View()},
          {"up", entry.up},
          {"down", entry.down},
          {"connect_ms", entry.connectMs},
          {"duration_ms", durationMs}};
}

}  // namespace qor::Api
