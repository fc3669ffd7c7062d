// changeSession: new upstream sessions (so new exit IPs) for chosen ports or a proxy's ports.
#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"

namespace qor::Api {

void changeSession(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  const auto proxy = ServingProxy();
  Proxy::Manager& manager = proxy->GetProxyManager();

  // A port list that parses wins and index is then not read; one that does not parse falls through
  // to index instead of failing.
  if (const auto ports = ParseIntegerList(query.Get("port"))) {
    if (Error err = manager.ChangePort(*ports)) return WriteFailure(res, err.Text());
    return WriteSuccess(res, "success");
  }
  const std::optional<std::int64_t> index = ParseDecimal(query.Get("index"));
  // Zero and below are refused because GetIndexPortList takes -1 to mean every proxy.
  if (!index || *index <= 0) return WriteFailure(res, "index error");
  for (const auto& [owner, ports] : manager.GetIndexPortList(*index)) {
    // The first error ends the loop, and ports after it are not attempted.
    if (Error err = manager.ChangePort(ports)) return WriteFailure(res, err.Text());
  }
  WriteSuccess(res, "success");
}

}  // namespace qor::Api
