/*
 * Reads and writes whole messages on a socket under a deadline. The readers first look in the
 * pending buffer, call Fill until it holds enough, then cut their message off its front. What is
 * left serves the next read, and a failed read leaves the octets gathered so far in the buffer.
 */
#include "upstream/buffered_stream.h"

#include <array>

#include "upstream/deadline.h"

namespace provsim {
namespace {

using IoResult = std::tuple<asio::error_code, std::size_t>;

// Turns an expired deadline into a timed_out code with zero octets, so callers handle a timeout
// like other socket errors.
awaitable<IoResult> WithinDeadline(awaitable<IoResult> operation, SteadyTime deadline) {
  auto outcome = co_await BeforeDeadline(std::move(operation), deadline);
  co_return outcome.value_or(IoResult{asio::error::timed_out, 0});
}

qor::Error ErrorOf(const asio::error_code& ec) {
  if (ec == asio::error::eof) return qor::Error("connection closed");
  if (ec == asio::error::timed_out) return qor::Error("timed out");
  return qor::Error(ec.message());
}

}  // namespace

SteadyTime DeadlineIn(std::chrono::steady_clock::duration timeout) {
  return std::chrono::steady_clock::now() + timeout;
}

awaitable<qor::Error> BufferedStream::Fill(SteadyTime deadline) {
  std::array<char, 4096> chunk;
  auto [ec, count] = co_await WithinDeadline(socket_.async_read_some(asio::buffer(chunk), kUseTuple), deadline);
  if (ec) co_return ErrorOf(ec);
  pending_.append(chunk.data(), count);
  co_return qor::Error();
}

awaitable<qor::Result<std::string>> BufferedStream::ReadHead(std::size_t limit, SteadyTime deadline) {
  for (;;) {
    // The limit includes the blank line: with limit 100 and the blank line at 98, the head is 102
    // octets long and falls through to the size check, which refuses it.
    if (const auto end = pending_.find("\r\n\r\n"); end != std::string::npos && end + 4 <= limit) {
      std::string head = pending_.substr(0, end + 4);
      pending_.erase(0, end + 4);
      co_return qor::Result<std::string>{std::move(head), {}};
    }
    if (pending_.size() >= limit) co_return qor::Result<std::string>{{}, qor::Error("head too large")};
    if (auto err = co_await Fill(deadline)) co_return qor::Result<std::string>{{}, err};
  }
}

awaitable<qor::Result<std::string>> BufferedStream::ReadExactly(std::size_t count, SteadyTime deadline) {
  // A count already covered by the buffer, zero included, is answered without touching the socket.
  while (pending_.size() < count) {
    if (auto err = co_await Fill(deadline)) co_return qor::Result<std::string>{{}, err};
  }
  std::string message = pending_.substr(0, count);
  pending_.erase(0, count);
  co_return qor::Result<std::string>{std::move(message), {}};
}

awaitable<qor::Error> BufferedStream::Write(std::string_view data, SteadyTime deadline) {
  // The deadline covers the whole write, and the data is not copied here, so the caller must keep
  // it alive until this completes.
  auto [ec, count] = co_await WithinDeadline(asio::async_write(socket_, asio::buffer(data), kUseTuple), deadline);
  (void)count;
  if (ec) co_return ErrorOf(ec);
  co_return qor::Error();
}

}  // namespace provsim
