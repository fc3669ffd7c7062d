#include "api/http_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "api/request_gate.h"
#include "logging/log.h"
#include "secret/api_secret.h"

namespace qor::Api {

namespace {

std::mutex server_mu;
std::shared_ptr<httplib::Server> running_server;
std::shared_ptr<CommonTcp::Interface> current_proxy;
bool stop_requested = false;

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

// One line per request on standard output. The query is left out: it may carry a proxy's
// settings and the secret, and the path says what was done.
void LogRequest(const httplib::Request& req, const httplib::Response& res) {
  std::cout << "[API] " << LocalTimestamp() << " | " << res.status << " | " << req.remote_addr << " | " << req.method
            << " \"" << req.path << "\"" << std::endl;
}

[[noreturn]] void StartFailed(const std::string& cause) {
  std::cerr << LocalTimestamp() << " Started failed:" << cause << std::endl;
  std::exit(1);
}

// The install's secret from the working directory, made there on first use; "" when it cannot
// be kept, which leaves only the loopback rule.
std::string InstallSecret() {
  std::error_code ec;
  const secret::ApiSecret secret =
      secret::LoadOrCreateApiSecret(std::filesystem::current_path(ec) / secret::kApiSecretFileName);
  if (!secret.error.empty()) LOG_ERROR("control API secret:", secret.error);
  return secret.value;
}

std::shared_ptr<httplib::Server> BuildServer(const std::vector<Route>& routes, std::shared_ptr<RequestGate> gate) {
  auto server = std::make_shared<httplib::Server>();
  // Plain SO_REUSEADDR: a port held by another process must fail to bind, not be shared.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Stopping waits for idle keep-alive connections: keep them short.
  server->set_keep_alive_timeout(1);
  // Clients whose address is refused get their one line a minute from the gate instead.
  server->set_logger([gate](const httplib::Request& req, const httplib::Response& res) {
    if (gate->AddressAdmitted(req)) LogRequest(req, res);
  });
  server->set_pre_routing_handler(
      [gate](const httplib::Request& req, httplib::Response& res) { return gate->Handle(req, res); });
  server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (res.status != 404) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content("404 page not found", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  }));
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.body.clear();
  });
  for (const Route& route : routes) server->Get(route.path, route.handler);
  return server;
}

}  // namespace

void StartHttpServer(std::int64_t port, std::shared_ptr<CommonTcp::Interface> proxy, const std::vector<Route>& routes) {
  auto server = BuildServer(routes, std::make_shared<RequestGate>(InstallSecret(), proxy));
  if (!server->bind_to_port("0.0.0.0", static_cast<int>(port))) {
    StartFailed("listen tcp 0.0.0.0:" + std::to_string(port) + ": bind: " + std::strerror(errno));
  }
  {
    std::lock_guard lock(server_mu);
    if (stop_requested) return;
    current_proxy = proxy;
    running_server = server;
  }
  const bool stopped_by_close = server->listen_after_bind();
  {
    std::lock_guard lock(server_mu);
    if (running_server == server) running_server.reset();
    if (current_proxy == proxy) current_proxy.reset();
  }
  if (!stopped_by_close) StartFailed("the listener failed on port " + std::to_string(port));
}

void CloseHttpServer() {
  std::shared_ptr<httplib::Server> server;
  {
    std::lock_guard lock(server_mu);
    server = running_server;
  }
  if (!server) return;
  // A server that is bound but not yet in its accept loop would miss the stop.
  for (int i = 0; i < 200 && !server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server->stop();
}

void RequestHttpServerStop() {
  {
    std::lock_guard lock(server_mu);
    stop_requested = true;
  }
  CloseHttpServer();
}

void ClearHttpServerStop() {
  std::lock_guard lock(server_mu);
  stop_requested = false;
}

std::shared_ptr<CommonTcp::Interface> CurrentProxy() {
  std::lock_guard lock(server_mu);
  return current_proxy;
}

}  // namespace qor::Api
