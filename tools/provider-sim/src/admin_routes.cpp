/*
 * Lets a client read the login log as JSON and empty it; both handlers work on the caller's log by
 * reference.
 */
#include "admin_routes.h"

namespace provsim {

void RegisterAdminRoutes(httplib::Server& server, LoginLog& log) {
  server.Get(kAdminLoginsPath, [&log](const httplib::Request&, httplib::Response& response) {
    response.set_content(log.ToJson().dump(), "application/json; charset=utf-8");
  });
  server.Delete(kAdminLoginsPath, [&log](const httplib::Request&, httplib::Response& response) {
    log.Clear();
    response.status = 204;
  });
}

}  // namespace provsim
