#pragma once
// The upstream proxy's listening ports. Each port speaks both protocols: a first octet of 0x05
// starts SOCKS5, anything else is read as HTTP. One thread serves every connection, so no
// socket is ever touched from two threads.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "upstream/asio_types.h"
#include "upstream/upstream_context.h"
#include "util/error.h"

namespace provsim {

class UpstreamServer {
 public:
  explicit UpstreamServer(UpstreamContext context) : context_(context) {}
  ~UpstreamServer();
  UpstreamServer(const UpstreamServer&) = delete;
  UpstreamServer& operator=(const UpstreamServer&) = delete;

  // Binds one port per entry (0 picks a free port).
  qor::Error Bind(const std::string& host, const std::vector<std::uint16_t>& ports);
  // "host:port" of every bound port, in the order given to Bind.
  std::vector<std::string> Addresses() const;

  void Start();
  void Stop();

 private:
  awaitable<void> Accept(tcp::acceptor& acceptor);
  awaitable<void> Serve(tcp::socket socket);

  UpstreamContext context_;
  asio::io_context io_;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::thread thread_;
};

}  // namespace provsim
