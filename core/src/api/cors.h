#pragma once
// Runs in front of every control-API request. Web pages may only drive the API from this machine:
// CORS headers go to local origins alone, and requests from other sites or through a foreign
// host name (DNS rebinding) are refused. Scripts and the UI send no Origin and are unaffected.

#include <httplib.h>

#include <string_view>

namespace qor::Middlewares {

httplib::Server::HandlerResponse Cors(const httplib::Request& req, httplib::Response& res);

// "scheme://host[:port]" whose host is loopback, "localhost" or an address of this machine.
bool IsLocalOrigin(std::string_view origin);
// A Host header naming an IP literal or "localhost" (with or without port).
bool IsAllowedHost(std::string_view host);

}  // namespace qor::Middlewares
