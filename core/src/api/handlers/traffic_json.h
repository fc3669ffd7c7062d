#pragma once
// A port's or a proxy's traffic as the control API writes it.

#include <nlohmann/json.hpp>

#include "tunnel/port_stats.h"

namespace qor::Api {

// {"status", "open", "opened", "up", "down", "failures": {cause: count}, "last_success_time",
// "last_failure": null or {"cause", "text", "time"}}; times in milliseconds since the epoch.
nlohmann::ordered_json TrafficJson(const CommonTcp::TrafficSnapshot& traffic);

}  // namespace qor::Api
