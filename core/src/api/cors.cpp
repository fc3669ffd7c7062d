/*
 * Adds the CORS headers to the response when the request names an Origin, and ends OPTIONS
 * requests before they reach a route. The return value steers httplib: Handled stops the request
 * here, Unhandled passes it on with the headers already set.
 */
#include "api/cors.h"

#include <string>

namespace qor::Middlewares {

namespace {

void SetCorsHeaders(const std::string& origin, httplib::Response& res) {
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, DELETE, UPDATE");
  res.set_header("Access-Control-Allow-Headers",
                 "Origin, X-Requested-With, Content-Type, Accept, Authorization,session-id");
  res.set_header("Access-Control-Expose-Headers",
                 "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, Cache-Control, "
                 "Content-Language, Content-Type");
  res.set_header("Access-Control-Allow-Credentials", "false");
}

}  // namespace

httplib::Server::HandlerResponse Cors(const httplib::Request& req, httplib::Response& res) {
  const std::string origin = req.get_header_value("Origin");
  // Done before the method is examined, so that a preflight answer carries the headers too.
  if (!origin.empty()) SetCorsHeaders(origin, res);
  if (req.method == "OPTIONS") {
    // An OPTIONS request without an Origin also ends with 204, just without the CORS headers.
    res.status = 204;
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

}  // namespace qor::Middlewares
