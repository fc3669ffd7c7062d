/*
 * Joins two sockets by running one Pipe per direction. Each Pipe holds both sockets, so whichever
 * stops first, on end of stream or an error, shuts down the whole pair; there is no half-closed
 * state.
 */
#include "upstream/relay.h"

#include <asio/experimental/awaitable_operators.hpp>

#include <array>

namespace provsim {
namespace {

awaitable<void> Pipe(tcp::socket& from, tcp::socket& to) {
  std::array<char, 16384> chunk;
  for (;;) {
    auto [read_error, count] = co_await from.async_read_some(asio::buffer(chunk), kUseTuple);
    if (read_error) break;
    auto [write_error, written] = co_await asio::async_write(to, asio::buffer(chunk.data(), count), kUseTuple);
    (void)written;
    if (write_error) break;
  }
  // Shutting both down also wakes the other direction's pending read.
  asio::error_code ignored;
  from.shutdown(tcp::socket::shutdown_both, ignored);
  to.shutdown(tcp::socket::shutdown_both, ignored);
}

}  // namespace

awaitable<void> Relay(tcp::socket& a, tcp::socket& b) {
  using namespace asio::experimental::awaitable_operators;
  // The `||` operator cancels the slower direction and waits for it to finish, so neither Pipe
  // uses the sockets after Relay returns.
  co_await (Pipe(a, b) || Pipe(b, a));
}

}  // namespace provsim
