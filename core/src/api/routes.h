#pragma once

#include <vector>

#include "api/http_server.h"

namespace qor::Api {

// The control API's routes and their handlers.
std::vector<Route> LocalRoutes();

}  // namespace qor::Api
