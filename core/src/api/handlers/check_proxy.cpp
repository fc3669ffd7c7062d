// checkProxy: one request through a proxy's first port to the IP-echo URL, one check per proxy
// at a time.
#include <map>
#include <memory>
#include <mutex>

#include "api/envelope.h"
#include "api/handlers/exit_check.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"

namespace qor::Api {

namespace {

constexpr std::chrono::seconds kCheckStepLimit{5};

}  // namespace

void checkProxy(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  if (!query.Has("index")) return WriteFailure(res, "index is required");
  const std::optional<std::int64_t> index = ParseDecimal(query.Get("index"));
  if (!index || *index <= 0) return WriteFailure(res, "index error");

  const auto proxy = ServingProxy();
  const auto ports = proxy->GetProxyManager().GetIndexPortList(*index);
  if (ports.empty()) return WriteFailure(res, "index not exist");
  const std::int64_t port = ports.begin()->second.front();

  const std::shared_ptr<std::mutex> checkLock = CheckLock(*index);
  std::lock_guard lock(*checkLock);
  const CommonTcp::TrafficSnapshot before = proxy->PortTraffic(port);
  ExitCheck check = CheckExit(port, CheckUrl(), kCheckStepLimit);
  // What the port saw says more than the client's view of it (a refusal behind a TLS error).
  if (const CommonTcp::TrafficSnapshot after = proxy->PortTraffic(port);
      !check.ok && after.lastFailureMs > before.lastFailureMs) {
    check.error = after.lastFailure;
  }
  nlohmann::ordered_json data = {{"index", *index}, {"port", port}, {"ok", check.ok}};
  if (check.ok) {
    data["ip"] = check.ip;
    data["location"] = check.location;
  } else {
    data["error"] = check.error;
  }
  data["latency_ms"] = check.latencyMs;
  WriteSuccess(res, data);
}

}  // namespace qor::Api
