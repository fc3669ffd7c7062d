// manualChange: replaces the whole proxy list with the one given.
#include <set>

#include "api/envelope.h"
#include "api/handlers/current_proxies.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/port_ranges.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"
#include "config/core_state.h"
#include "config/total_ports.h"
#include "util/open_files.h"

namespace qor::Api {

namespace {

using Proxies = std::vector<Proxy::ItemConfig>;

// Ports are used as given here, so each range must be real ports and no larger than an add allows.
bool WithinPortLimits(const Proxies& proxies) {
  for (const Proxy::ItemConfig& item : proxies) {
    if (item.Multiply < 0 || item.Multiply > kMaxMultiply) return false;
    if (item.Port < 1 || item.Port + item.Multiply - 1 > 65535) return false;
  }
  return true;
}

bool HasRepeatedIndex(const Proxies& proxies) {
  std::set<std::int64_t> seen;
  for (const Proxy::ItemConfig& item : proxies) {
    if (!seen.insert(item.Index).second) return true;
  }
  return false;
}

bool HasOverlap(const Proxies& proxies) {
  for (const Proxy::ItemConfig& q : proxies) {
    for (const Proxy::ItemConfig& r : proxies) {
      if (q.Index != r.Index && StartsOrEndsInside(q.Port, q.Multiply, r)) return true;
    }
  }
  return false;
}

Error CheckNewList(const Proxies& proxies) {
  if (!WithinPortLimits(proxies)) return Error("config is invalid");
  if (HasRepeatedIndex(proxies)) return Error("index repeat");
  if (HasOverlap(proxies)) return Error(kBadPort);
  return {};
}

// Every proxy now stored, and any index that still holds ports.
std::set<std::int64_t> IndexesInUse(CommonTcp::Interface& proxy) {
  std::set<std::int64_t> indexes;
  for (const Proxy::ItemConfig& item : server::CoreState::Get().ConfigSnapshot().contact.Proxies) {
    indexes.insert(item.Index);
  }
  for (const auto& [index, ports] : proxy.GetProxyManager().GetIndexPortList(-1)) indexes.insert(index);
  return indexes;
}

}  // namespace

void manualChange(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard change_lock(ConfigChangeLock());

  std::optional<Proxy::Config> parsed = ParseConfig(Query::FromTarget(req.target).Get("config"));
  if (!parsed) return WriteFailure(res, "config is invalid");
  if (Error err = CheckNewList(parsed->contact.Proxies)) return WriteFailure(res, err.Text());

  // Only the proxy list comes from the request: the header is always the default, and the
  // admitted client networks are not the API's to change.
  Proxy::Config config = Proxy::DefaultConfig();
  config.contact = std::move(parsed->contact);
  config.AllowedClients = server::CoreState::Get().ConfigSnapshot().AllowedClients;

  const auto proxy = ServingProxy();
  // The current ports close first, so they count as free.
  const auto freed = static_cast<std::int64_t>(proxy->GetProxyManager().PortCount());
  if (Error err = CheckRoomForPorts(Proxy::TotalPorts(config.contact.Proxies), freed))
    return WriteFailure(res, err.Text());
  for (const std::int64_t index : IndexesInUse(*proxy)) StopProxyPorts(*proxy, index);
  // Busy ports are left out, not moved: the list is used as given.
  for (Proxy::ItemConfig& item : config.contact.Proxies) {
    StampAccount(item);
    (void)proxy->AddProxy(item.Index, item);
  }
  server::CoreState::Get().SetConfig(std::move(config));
  if (SaveCurrentConfig()) return WriteFailure(res, "set data failed");
  WriteSuccess(res, "success!");
}

}  // namespace qor::Api
