/*
 * Reads per-proxy traffic figures from a JSON payload. The list reader hands its entries to the
 * record reader and keeps those that succeed.
 */
#include "model/traffic_stats.h"

namespace qor::app {

std::optional<TrafficStats> TrafficStats::fromJson(const Json& json) {
  TrafficStats stats;
  // These four members are mandatory: if one does not read, the whole entry is rejected.
  if (!json.is_object() || !readRequired(json, "index", stats.index) ||
      !readRequired(json, "status", stats.status) || !readRequired(json, "up", stats.up) ||
      !readRequired(json, "down", stats.down)) {
    return std::nullopt;
  }
  const auto failure = json.find("last_failure");
  // The failure is optional. When it is missing, null or has no readable text, the entry still
  // counts.
  if (failure != json.end() && failure->is_object()) {
    (void)readRequired(*failure, "text", stats.lastFailure);
  }
  return stats;
}

std::vector<TrafficStats> TrafficStats::listFromPayload(const Json& payload) {
  std::vector<TrafficStats> list;
  // A payload that is no object yields its own end(), so one comparison below covers both that
  // case and a missing list.
  const auto proxies = payload.is_object() ? payload.find("proxies") : payload.end();
  if (proxies == payload.end() || !proxies->is_array()) return list;
  for (const Json& entry : *proxies) {
    if (auto stats = fromJson(entry)) list.push_back(std::move(*stats));
  }
  return list;
}

}  // namespace qor::app
