// getPortList: the registered ports of one proxy, or of every proxy for index -1.
#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"

namespace qor::Api {

void getPortList(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  const std::int64_t index = ParseDecimal(query.Get("index")).value_or(0);
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  for (const auto& [owner, ports] : ServingProxy()->GetProxyManager().GetIndexPortList(index)) {
    data[std::to_string(owner)] = ports;
  }
  WriteSuccess(res, data);
}

}  // namespace qor::Api
