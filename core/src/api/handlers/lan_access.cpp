// getLanAccess and setLanAccess: "Allow devices on my network", kept in proxy.json's
// allowed_clients (config/lan_access.h) and applied to the proxy ports and the API at once.
#include "api/envelope.h"
#include "api/handlers/current_proxies.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"
#include "config/core_state.h"
#include "config/lan_access.h"

namespace qor::Api {

namespace {

nlohmann::ordered_json LanAccessData(bool on) { return {{"enabled", on}}; }

}  // namespace

void getLanAccess(const httplib::Request&, httplib::Response& res) {
  WriteSuccess(res, LanAccessData(Proxy::IsLanAccessOn(server::CoreState::Get().ConfigSnapshot().AllowedClients)));
}

void setLanAccess(const httplib::Request& req, httplib::Response& res) {
  const std::string enabled = Query::FromTarget(req.target).Get("enabled");
  if (enabled != "true" && enabled != "false") return WriteFailure(res, "enabled is invalid");
  const bool on = enabled == "true";

  std::lock_guard change_lock(ConfigChangeLock());
  const Proxy::Config config = server::CoreState::Get().WithConfig([on](Proxy::Config& current) {
    current.AllowedClients = Proxy::WithLanAccess(current.AllowedClients, on);
    return current;
  });
  ServingProxy()->SetProxyConfig(config);
  if (SaveCurrentConfig()) return WriteFailure(res, "set data failed");
  WriteSuccess(res, LanAccessData(on));
}

}  // namespace qor::Api
