#include "http_service.h"

#include <sys/socket.h>

namespace provsim {

HttpService::HttpService() {
  // httplib also sets SO_REUSEPORT, which would let a second server share a busy port silently.
  server_.set_socket_options([](socket_t sock) {
    int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  });
  // Stop waits for keep-alive clients; keep that wait short.
  server_.set_keep_alive_timeout(1);
}

HttpService::~HttpService() { Stop(); }

qor::Error HttpService::Bind(const std::string& host, std::uint16_t port) {
  host_ = host;
  if (port == 0) {
    const int bound = server_.bind_to_any_port(host);
    if (bound <= 0) return qor::Error("cannot bind a free port on " + host);
    port_ = static_cast<std::uint16_t>(bound);
    return {};
  }
  if (!server_.bind_to_port(host, port)) {
    return qor::Error("cannot listen on " + host + ":" + std::to_string(port) + " (in use?)");
  }
  port_ = port;
  return {};
}

void HttpService::Start() {
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    finished_ = true;
  });
  // Stop before the loop runs would be lost, so wait until it runs (or has already ended).
  while (!server_.is_running() && !finished_) std::this_thread::yield();
}

void HttpService::Stop() {
  if (!thread_.joinable()) return;
  server_.stop();
  thread_.join();
}

}  // namespace provsim
