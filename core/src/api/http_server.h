#pragma once
// The local control API: GET routes on 0.0.0.0:<port>, served until CloseHttpServer().

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tunnel/interface.h"

namespace qor::Api {

struct Route {
  std::string path;
  httplib::Server::Handler handler;
};

// Serves `routes` (GET only) behind the request gate (request_gate.h), with the secret kept in
// the working directory's api_secret (made there when missing); blocks until CloseHttpServer().
// A port that cannot be bound ends the process with "Started failed:" and status 1.
void StartHttpServer(std::int64_t port, std::shared_ptr<CommonTcp::Interface> proxy, const std::vector<Route>& routes);

// Stops a running server so StartHttpServer returns; an error, if any, goes to standard output.
void CloseHttpServer();

// CloseHttpServer, and when no server runs yet, the next StartHttpServer returns at once instead
// of serving (a stop that came while the core was still loading), until ClearHttpServerStop.
void RequestHttpServerStop();
void ClearHttpServerStop();

// The proxy that the running server's handlers act on.
std::shared_ptr<CommonTcp::Interface> CurrentProxy();

}  // namespace qor::Api
