// getProxyStats: what the tunnels of each proxy, and on request of each of its ports, have done.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/handlers/traffic_json.h"
#include "api/query.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

// Index and name of the stored proxies in list order (only `only`'s when given), without copying
// their port lists.
std::vector<std::pair<std::int64_t, std::string>> ProxyNames(std::optional<std::int64_t> only) {
  return server::CoreState::Get().WithConfig([only](const Proxy::Config& config) {
    std::vector<std::pair<std::int64_t, std::string>> names;
    for (const Proxy::ItemConfig& item : config.contact.Proxies) {
      if (!only || item.Index == *only) names.emplace_back(item.Index, item.Name);
    }
    return names;
  });
}

nlohmann::ordered_json PortsStats(const CommonTcp::Interface& proxy, const std::vector<std::int64_t>& ports) {
  nlohmann::ordered_json perPort = nlohmann::ordered_json::array();
  for (const std::int64_t port : ports) {
    nlohmann::ordered_json entry = {{"port", port}};
    entry.update(TrafficJson(proxy.PortTraffic(port)));
    perPort.push_back(std::move(entry));
  }
  return perPort;
}

}  // namespace

// Per proxy by default, at a cost that grows with the proxies (and the ports that were used),
// not with the ports; each port's figures only when asked for.
void getProxyStats(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  std::optional<std::int64_t> only;
  if (query.Has("index")) {
    only = ParseDecimal(query.Get("index"));
    if (!only || *only <= 0) return WriteFailure(res, "index error");
  }
  bool withPorts = false;
  if (query.Has("ports")) {
    const std::string ports = query.Get("ports");
    if (ports != "0" && ports != "1") return WriteFailure(res, "ports error");
    withPorts = ports == "1";
  }
  const auto proxy = ServingProxy();
  const auto totals = proxy->TrafficByProxy();
  std::map<std::int64_t, std::vector<std::int64_t>> portsByIndex;
  if (withPorts) portsByIndex = proxy->GetProxyManager().GetIndexPortList(only.value_or(-1));
  nlohmann::ordered_json proxies = nlohmann::ordered_json::array();
  for (const auto& [index, name] : ProxyNames(only)) {
    const auto total = totals.find(index);
    nlohmann::ordered_json stats = {{"index", index}, {"name", name}};
    stats.update(TrafficJson(total == totals.end() ? CommonTcp::TrafficSnapshot{} : total->second));
    if (withPorts) {
      const auto ports = portsByIndex.find(index);
      stats["ports"] = PortsStats(*proxy, ports == portsByIndex.end() ? std::vector<std::int64_t>{} : ports->second);
    }
    proxies.push_back(std::move(stats));
  }
  if (only && proxies.empty()) return WriteFailure(res, "index not exist");
  WriteSuccess(res, {{"proxies", std::move(proxies)}});
}

}  // namespace qor::Api
