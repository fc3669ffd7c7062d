// addProxy: a new proxy with the next index, on the ports asked for or on a free run of them.
#include <algorithm>

#include "api/envelope.h"
#include "api/handlers/current_proxies.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/port_allocation.h"
#include "api/handlers/port_ranges.h"
#include "api/handlers/proxy_ports.h"
#include "api/handlers/sticky_session.h"
#include "api/handlers/upstream_url.h"
#include "api/query.h"
#include "config/config_json.h"
#include "config/core_state.h"
#include "util/open_files.h"

namespace qor::Api {

namespace {

// Checks the size of the range, picks its start when none was asked for, and refuses a range
// that starts or ends inside a stored proxy's.
Error PlaceRange(Proxy::ItemConfig& item) {
  if (item.Multiply < 1 || item.Multiply > kMaxMultiply) return Error(kMultiplyTooLarge);
  if (item.Port < 0) return Error(kBadPort);
  if (item.Port == 0) {
    const auto ports =
        allocatePorts(kFirstAutoPort, kLastAutoPort, server::CoreState::Get().UsedPorts().Snapshot(), item.Multiply);
    if (ports.err) return ports.err;
    item.Port = ports.value.front();
  }
  // Looked at in place: a copy of the list would copy every stored proxy's open ports.
  const bool clashes = server::CoreState::Get().WithConfig([&item](const Proxy::Config& config) {
    return std::any_of(
        config.contact.Proxies.begin(), config.contact.Proxies.end(),
        [&item](const Proxy::ItemConfig& stored) { return StartsOrEndsInside(item.Port, item.Multiply, stored); });
  });
  return clashes ? Error(kBadPort) : Error();
}

Error CheckUpstream(Proxy::ItemConfig& item) {
  if (item.ProxyUrl.empty()) return Error("proxy url is null");
  item.ProxyUrl = WithDefaultUpstreamPort(item.ProxyUrl);
  if (item.Username.empty()) return Error("username is null");
  if (item.Password.empty()) return Error("password is null");
  return {};
}

}  // namespace

void addProxy(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard add_lock(AddLock());
  std::lock_guard change_lock(ConfigChangeLock());

  std::optional<Proxy::ItemConfig> parsed = ParseItemConfig(Query::FromTarget(req.target).Get("config"));
  if (!parsed) return WriteFailure(res, "config is invalid");
  Proxy::ItemConfig item = std::move(*parsed);
  if (Error err = CheckStickySession(item)) return WriteFailure(res, err.Text());
  StampAccount(item);
  item.Index = FindMaxIndex();
  if (Error err = PlaceRange(item)) return WriteFailure(res, err.Text());
  if (Error err = CheckUpstream(item)) return WriteFailure(res, err.Text());
  // Refused whole rather than opened in part when the descriptors cannot hold its ports.
  if (Error err = CheckRoomForPorts(item.Multiply)) return WriteFailure(res, err.Text());

  const auto proxy = ServingProxy();
  if (Error err = tryAddProxyPort(*proxy, item)) {
    // A failed add leaves nothing behind: no listener, no record (the file never had it).
    (void)DeleteProxyByIndex(*proxy, item.Index);
    return WriteFailure(res, err.Text());
  }
  WriteSuccess(res, Proxy::ToJson(item, /*with_credentials=*/false));
}

}  // namespace qor::Api
