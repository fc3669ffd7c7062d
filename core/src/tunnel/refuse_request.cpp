/*
 * Answers a refused client, half-closes the connection so the client sees the answer end, then
 * drains its input until end of stream, an error, the deadline or the size limit.
 */
#include "tunnel/refuse_request.h"

#include <array>
#include <chrono>

#include "protocol/httputil/http_error.h"

namespace qor::CommonTcp {

namespace {

constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kMaxDrained = 1024 * 1024;

}  // namespace

asio::awaitable<void> RefuseRequest(net::Conn& client, std::string_view message, int code) {
  co_await httputil::HttpError(client, message, code);
  std::error_code ignored;
  client.Socket().shutdown(asio::socket_base::shutdown_send, ignored);
  // One fixed deadline for the whole drain: a client that trickles octets cannot extend it.
  client.SetReadDeadline(net::Clock::now() + kLinger);
  std::array<std::uint8_t, 4096> sink;
  for (std::size_t drained = 0; drained < kMaxDrained;) {
    const net::ReadResult read = co_await client.ReadSome(sink);
    if (read.n == 0) break;
    drained += read.n;
  }
  client.SetReadDeadline(net::kNoDeadline);
}

}  // namespace qor::CommonTcp
