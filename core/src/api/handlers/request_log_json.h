#pragma once
// A request-log entry as the control API writes it.

#include <nlohmann/json.hpp>

#include "tunnel/request_log/request_log_entry.h"

namespace qor::Api {

// {"id", "change", "time", "port", "client", "protocol", "target", "method", "path", "live",
// "result", "error", "status", "session", "up", "down", "connect_ms", "duration_ms"}; a live
// entry's duration runs until `nowMs`.
nlohmann::ordered_json RequestLogEntryJson(const CommonTcp::RequestLogEntry& entry, std::int64_t nowMs);

}  // namespace qor::Api
