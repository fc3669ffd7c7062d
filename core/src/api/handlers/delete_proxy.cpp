// deleteProxy: removes the proxies of a list of indexes, in order.
#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "api/handlers/locks.h"
#include "api/handlers/params.h"
#include "api/handlers/proxy_ports.h"
#include "api/query.h"

namespace qor::Api {

void deleteProxy(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard change_lock(ConfigChangeLock());

  const std::string index_text = Query::FromTarget(req.target).Get("index");
  if (index_text.empty()) return WriteFailure(res, "index is required ");
  const std::optional<std::vector<std::int64_t>> indexes = ParseIntegerList(index_text);
  if (!indexes) return WriteFailure(res, "config is invalid");

  const auto proxy = ServingProxy();
  for (const std::int64_t index : *indexes) {
    // Deletions before a failing one stay done.
    if (Error err = DeleteProxyByIndex(*proxy, index).err) return WriteFailure(res, err.Text());
  }
  WriteSuccess(res, nullptr);
}

}  // namespace qor::Api
