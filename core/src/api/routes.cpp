#include "api/routes.h"

namespace qor::Api {

// The proxy management, extraction and session handlers join this table as they are built.
std::vector<Route> LocalRoutes() { return {}; }

}  // namespace qor::Api
