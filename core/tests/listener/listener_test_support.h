#pragma once
// Loopback helpers for listener tests: a blocking client, and a handler that reports
// each connection's settings and echoes what it reads.

#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "listener/connection_handler.h"
#include "support/loopback_ports.h"

namespace qor::Proxy::testing {

using test_support::FreePort;

// Sessions seen by the handler, in the order connections arrived.
class SeenSessions {
 public:
  void Add(std::int64_t session) {
    std::lock_guard lock(mu_);
    sessions_.push_back(session);
    cv_.notify_all();
  }
  // nth counts from zero. The size is checked again after the wait because a 10 second timeout
  // gives -1 instead of a session.
  std::int64_t WaitFor(std::size_t nth) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return sessions_.size() > nth; });
    return sessions_.size() > nth ? sessions_[nth] : -1;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::int64_t> sessions_;
};

inline ConnectionHandler EchoHandler(SeenSessions& seen) {
  return [&seen](net::Conn conn, ItemConfig item) -> asio::awaitable<void> {
    asio::ip::tcp::socket& connection = conn.Socket();
    seen.Add(item.Session);
    char buf[256];
    for (;;) {
      std::error_code ec;
      const std::size_t n =
          co_await connection.async_read_some(asio::buffer(buf), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      co_await asio::async_write(connection, asio::buffer(buf, n), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
    }
  };
}

// A blocking loopback client.
class Client {
 public:
  // Throws std::system_error when the connection is refused, which tests use to show that a port
  // is closed.
  explicit Client(std::int64_t port, const char* host = "127.0.0.1") : socket_(io_) {
    socket_.connect({asio::ip::make_address(host), static_cast<unsigned short>(port)});
  }
  unsigned short LocalPort() const { return socket_.local_endpoint().port(); }
  std::string RoundTrip(const std::string& text) {
    asio::write(socket_, asio::buffer(text));
    std::string reply(text.size(), '\0');
    // Reads exactly as many bytes as were sent, and throws if the peer closes first.
    asio::read(socket_, asio::buffer(reply));
    return reply;
  }

 private:
  // Must be declared before socket_, which is built on it and has to be destroyed first.
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

}  // namespace qor::Proxy::testing
