#pragma once

#include <string>

namespace qor::Api {

// The upstream address with the service's default port ":4950" appended when it names none.
std::string WithDefaultUpstreamPort(const std::string& proxy_url);

}  // namespace qor::Api
