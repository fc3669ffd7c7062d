// getRequestLog and setRequestLog: what each connection through a proxy did, newest first, and
// whether the proxies keep that log at all.
#include <algorithm>
#include <limits>
#include <optional>

#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/handlers/request_log_json.h"
#include "api/query.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

// A request without "limit" asks for 1000 entries. One asking for 10001 is answered with "limit
// error", not cut down to 10000.
constexpr std::int64_t kDefaultLimit = 1000;
constexpr std::int64_t kMaxLimit = 10000;

// Searches the stored configuration and not the running proxy, so an index that has no stored
// record is turned away before the log is read.
bool IsStored(std::int64_t index) {
  return server::CoreState::Get().WithConfig([index](const Proxy::Config& config) {
    return std::any_of(config.contact.Proxies.begin(), config.contact.Proxies.end(),
                       [index](const Proxy::ItemConfig& item) { return item.Index == index; });
  });
}

// An optional decimal parameter within [low, high]: `otherwise` when absent, nullopt when bad.
std::optional<std::int64_t> Bounded(const Query& query, const std::string& key, std::int64_t low, std::int64_t high,
                                    std::int64_t otherwise) {
  // The default stands in for a missing key alone. A key that is there is judged by its value:
  // "limit=0" gives nullopt, not 1000.
  if (!query.Has(key)) return otherwise;
  const std::optional<std::int64_t> value = ParseDecimal(query.Get(key));
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

nlohmann::ordered_json SettingJson(const Proxy::RequestLogSetting& setting) {
  return {{"enabled", setting.enabled}, {"capacity", setting.capacity}};
}

}  // namespace

// Checks the parameters in turn and answers with the first failure, so the log is read after all
// of them have passed.
void getRequestLog(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  if (!query.Has("index")) return WriteFailure(res, "index is required");
  const std::optional<std::int64_t> index = ParseDecimal(query.Get("index"));
  if (!index || *index <= 0) return WriteFailure(res, "index error");
  const std::optional<std::int64_t> after = Bounded(query, "after", 0, std::numeric_limits<std::int64_t>::max(), 0);
  if (!after) return WriteFailure(res, "after error");
  const std::optional<std::int64_t> limit = Bounded(query, "limit", 1, kMaxLimit, kDefaultLimit);
  if (!limit) return WriteFailure(res, "limit error");
  if (!IsStored(*index)) return WriteFailure(res, "index not exist");

  const auto proxy = ServingProxy();
  const CommonTcp::RequestLogPage page = proxy->ReadRequestLog(*index, *after, static_cast<std::size_t>(*limit));
  // One clock reading serves the whole page, so the durations of all its live entries end at the
  // same moment.
  const std::int64_t nowMs = CommonTcp::NowMs();
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const CommonTcp::RequestLogEntry& entry : page.entries) entries.push_back(RequestLogEntryJson(entry, nowMs));
  nlohmann::ordered_json data = {{"index", *index}};
  // Merges "enabled" and "capacity" in behind "index". The JSON type keeps insertion order, so the
  // order of these statements is the order of the answer.
  data.update(SettingJson(proxy->GetRequestLogSetting()));
  data["changed"] = page.changed;
  data["entries"] = std::move(entries);
  WriteSuccess(res, data);
}

void setRequestLog(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  const std::string enabled = query.Get("enabled");
  // An absent parameter reads as "" and fails here too, which makes "enabled" required. Other
  // spellings such as "true" are refused.
  if (enabled != "0" && enabled != "1") return WriteFailure(res, "enabled error");

  // Held from reading the setting to storing it, because a missing capacity is filled from the
  // current one. With a capacity of 500, "enabled=0" alone gives {false, 500}; a change made in
  // between would otherwise be overwritten.
  std::lock_guard change_lock(ConfigChangeLock());
  const auto proxy = ServingProxy();
  Proxy::RequestLogSetting setting = proxy->GetRequestLogSetting();
  const std::optional<std::int64_t> capacity =
      Bounded(query, "capacity", 1, Proxy::kMaxRequestLogCapacity, setting.capacity);
  // Returns before either setter has run, so a bad capacity leaves the setting as it was.
  if (!capacity) return WriteFailure(res, "capacity error");
  setting.enabled = enabled == "1";
  setting.capacity = *capacity;
  // Kept for the next sign-in's proxies too.
  server::CoreState::Get().SetRequestLog(setting);
  proxy->SetRequestLog(setting);
  WriteSuccess(res, SettingJson(setting));
}

}  // namespace qor::Api
