#pragma once
// The admin route beside the account service: the record of recent upstream logins.
//   GET    /admin/upstream-logins   {"logins": [...]} oldest first
//   DELETE /admin/upstream-logins   forgets them

#include <httplib.h>

#include "upstream/login_log.h"

namespace provsim {

inline constexpr const char* kAdminLoginsPath = "/admin/upstream-logins";

// `log` must outlive `server`.
void RegisterAdminRoutes(httplib::Server& server, LoginLog& log);

}  // namespace provsim
