#pragma once
// CORS for requests the gate (request_gate.h) has let through: a local Origin is echoed with the
// usual Access-Control headers, and a preflight is answered at once. Scripts and the App send no
// Origin and get none.

#include <httplib.h>

namespace qor::Middlewares {

httplib::Server::HandlerResponse Cors(const httplib::Request& req, httplib::Response& res);

}  // namespace qor::Middlewares
