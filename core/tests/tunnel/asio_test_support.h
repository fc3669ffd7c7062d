#pragma once
// Connected loopback sockets on a test's own io_context, and running coroutines on it.

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <exception>
#include <functional>
#include <list>
#include <utility>

#include "util/net/conn.h"

namespace qor::tunnel_test {

// Two ends of one loopback TCP connection; `acceptor` listens on 127.0.0.1.
inline std::pair<net::Conn, net::Conn> ConnectedPair(asio::io_context& io, asio::ip::tcp::acceptor& acceptor) {
  asio::ip::tcp::socket near(io);
  asio::ip::tcp::socket far(io);
  near.connect(acceptor.local_endpoint());
  acceptor.accept(far);
  return {net::Conn(std::move(near)), net::Conn(std::move(far))};
}

inline asio::ip::tcp::acceptor LoopbackAcceptor(asio::io_context& io) {
  return asio::ip::tcp::acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
}

// Starts coroutines on io; a fault in one is rethrown by RunAll.
class CoroutineRunner {
 public:
  explicit CoroutineRunner(asio::io_context& io) : io_(io) {}
  void Spawn(asio::awaitable<void> task) {
    asio::co_spawn(io_, std::move(task), [this](std::exception_ptr fault) {
      if (fault && !fault_) fault_ = fault;
    });
  }
  // A lambda coroutine reaches its captures through the lambda object, so the runner keeps the
  // object alive until the end of the test.
  void Spawn(std::function<asio::awaitable<void>()> lambda) {
    lambdas_.push_back(std::move(lambda));
    Spawn(lambdas_.back()());
  }
  // Runs until every coroutine has ended.
  void RunAll() {
    io_.run();
    if (fault_) std::rethrow_exception(fault_);
  }

 private:
  asio::io_context& io_;
  std::list<std::function<asio::awaitable<void>()>> lambdas_;
  std::exception_ptr fault_;
};

}  // namespace qor::tunnel_test
