/*
 * Adds the default port unless the text holds a colon: "host" becomes "host:4950".
 */
#include "api/handlers/upstream_url.h"

namespace qor::Api {

std::string WithDefaultUpstreamPort(const std::string& proxy_url) {
  if (proxy_url.find(':') != std::string::npos) return proxy_url;
  return proxy_url + ":4950";
}

}  // namespace qor::Api
