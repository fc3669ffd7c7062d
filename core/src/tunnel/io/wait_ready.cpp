/*
 * Suspends a coroutine until a connection's socket can be read or written, moving no octets
 * itself; as_tuple makes a failed or cancelled wait come back as an error code instead of an
 * exception.
 */
#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>

#include "tunnel/io/copy_step.h"

namespace qor::io {

namespace {

asio::awaitable<std::error_code> Wait(net::Conn& conn, asio::socket_base::wait_type what) {
  auto [ec] = co_await conn.Socket().async_wait(what, asio::experimental::as_tuple(asio::use_awaitable));
  co_return ec;
}

}  // namespace

asio::awaitable<std::error_code> WaitReadable(net::Conn& conn) { return Wait(conn, asio::socket_base::wait_read); }

asio::awaitable<std::error_code> WaitWritable(net::Conn& conn) { return Wait(conn, asio::socket_base::wait_write); }

}  // namespace qor::io
