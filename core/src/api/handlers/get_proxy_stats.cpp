// getProxyStats: what the tunnels of each proxy, and of each of its ports, have done.
#include <optional>

#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/handlers/traffic_json.h"
#include "api/query.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

// Builds the entry of one proxy: each port is read once, and that same snapshot feeds both the
// port's own entry and the total, so the two agree. With no ports the total stays at its initial
// values and "ports" is an empty array.
nlohmann::ordered_json ProxyStats(const CommonTcp::Interface& proxy, const Proxy::ItemConfig& item,
                                  const std::vector<std::int64_t>& ports) {
  CommonTcp::TrafficSnapshot total;
  nlohmann::ordered_json perPort = nlohmann::ordered_json::array();
  for (const std::int64_t port : ports) {
    const CommonTcp::TrafficSnapshot traffic = proxy.PortTraffic(port);
    total.Add(traffic);
    nlohmann::ordered_json entry = {{"port", port}};
    entry.update(TrafficJson(traffic));
    perPort.push_back(std::move(entry));
  }
  nlohmann::ordered_json stats = {{"index", item.Index}, {"name", item.Name}};
  stats.update(TrafficJson(total));
  stats["ports"] = std::move(perPort);
  return stats;
}

}  // namespace

void getProxyStats(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  // Stays empty when no index was given, which means every proxy.
  std::optional<std::int64_t> only;
  if (query.Has("index")) {
    only = ParseDecimal(query.Get("index"));
    if (!only || *only <= 0) return WriteFailure(res, "index error");
  }
  const auto proxy = ServingProxy();
  // -1 asks for all proxies; the check above keeps a caller from passing it as an index.
  const auto portsByIndex = proxy->GetProxyManager().GetIndexPortList(only.value_or(-1));
  nlohmann::ordered_json proxies = nlohmann::ordered_json::array();
  // The stored configuration drives the loop, not the port map, so a proxy with no registered
  // ports is still listed, with an empty port list.
  for (const Proxy::ItemConfig& item : server::CoreState::Get().ConfigSnapshot().contact.Proxies) {
    if (only && item.Index != *only) continue;
    const auto ports = portsByIndex.find(item.Index);
    proxies.push_back(ProxyStats(*proxy, item, ports == portsByIndex.end() ? std::vector<std::int64_t>{} : ports->second));
  }
  // Only an index that was asked for can be missing; without one, an empty list is a normal
  // success.
  if (only && proxies.empty()) return WriteFailure(res, "index not exist");
  WriteSuccess(res, {{"proxies", std::move(proxies)}});
}

}  // namespace qor::Api
