#pragma once
// A TCP connection with a read-ahead buffer: whole messages are read by looping until they are
// complete, and octets that arrived after a message stay for the next reader (or the relay).

#include <string>
#include <string_view>

#include "upstream/asio_types.h"
#include "util/error.h"

namespace provsim {

class BufferedStream {
 public:
  explicit BufferedStream(tcp::socket socket) : socket_(std::move(socket)) {}

  tcp::socket& Socket() { return socket_; }
  const std::string& Pending() const { return pending_; }
  std::string TakePending() { return std::exchange(pending_, {}); }

  // Reads at least one more octet into the buffer.
  awaitable<qor::Error> Fill(SteadyTime deadline);
  // An HTTP head up to and including its blank line; at most `limit` octets.
  awaitable<qor::Result<std::string>> ReadHead(std::size_t limit, SteadyTime deadline);
  awaitable<qor::Result<std::string>> ReadExactly(std::size_t count, SteadyTime deadline);
  awaitable<qor::Error> Write(std::string_view data, SteadyTime deadline);

 private:
  tcp::socket socket_;
  std::string pending_;
};

// Deadline `timeout` from now.
SteadyTime DeadlineIn(std::chrono::steady_clock::duration timeout);

}  // namespace provsim
