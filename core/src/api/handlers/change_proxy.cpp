// changeProxy: new settings for a stored proxy, applied to its ports.
#include "api/envelope.h"
#include "api/handlers/current_proxies.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/port_ranges.h"
#include "api/handlers/proxy_ports.h"
#include "api/handlers/sticky_session.h"
#include "api/handlers/upstream_url.h"
#include "api/query.h"
#include "util/open_files.h"

namespace qor::Api {

namespace {

// Without a port the proxy keeps its lowest listening one.
Error FillPort(CommonTcp::Interface& proxy, Proxy::ItemConfig& item) {
  if (item.Port != 0) return {};
  const auto by_index = proxy.GetProxyManager().GetIndexPortList(item.Index);
  const auto it = by_index.find(item.Index);
  if (it == by_index.end() || it->second.empty()) return Error("index is invalid");
  item.Port = it->second.front();
  return {};
}

// Ports of the new range that no listener holds yet.
std::int64_t PortsToOpen(CommonTcp::Interface& proxy, const Proxy::ItemConfig& item) {
  std::int64_t ports = 0;
  for (std::int64_t port = item.Port; port < item.Port + item.Multiply; ++port) {
    if (!proxy.GetProxyManager().Channel(port)) ++ports;
  }
  return ports;
}

}  // namespace

void changeProxy(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard change_lock(ConfigChangeLock());

  std::optional<Proxy::ItemConfig> parsed = ParseItemConfig(Query::FromTarget(req.target).Get("config"));
  if (!parsed) return WriteFailure(res, "config is invalid");
  Proxy::ItemConfig item = std::move(*parsed);
  if (item.Index == 0) return WriteFailure(res, "index is required");
  if (Error err = CheckStickySession(item)) return WriteFailure(res, err.Text());
  const auto proxy = ServingProxy();
  if (Error err = FillPort(*proxy, item)) return WriteFailure(res, err.Text());
  if (item.Port < 0) return WriteFailure(res, kBadPort);
  if (item.Multiply > kMaxMultiply) return WriteFailure(res, kMultiplyTooLarge);
  item.ProxyUrl = WithDefaultUpstreamPort(item.ProxyUrl);
  StampAccount(item);

  const std::optional<Proxy::ItemConfig> stored = FindProxy(item.Index);
  if (!stored) return WriteFailure(res, "index not exist");
  if (Error err = CheckRoomForPorts(PortsToOpen(*proxy, item))) return WriteFailure(res, err.Text());
  item.OpenPorts = stored->OpenPorts;
  StoreProxy(item);
  // Saved before the ports change, so a failed save leaves everything as it was.
  if (Error err = SaveCurrentConfig()) {
    StoreProxy(*stored);
    return WriteFailure(res, err.Text());
  }
  (void)proxy->ChangeProxy(item);
  WriteSuccess(res, "change success");
}

}  // namespace qor::Api
