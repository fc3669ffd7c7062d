#include "tunnel/dial_tcp.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>
#include <charconv>
#include <cstdint>
#include <optional>

#include "util/net/io_error.h"
#include "util/net_address.h"

namespace qor::CommonTcp {

namespace {

using asio::ip::tcp;
constexpr auto kAwaitTuple = asio::experimental::as_tuple(asio::use_awaitable);

// An IP literal with a numeric port, as upstream addresses usually are; none for names.
std::optional<tcp::endpoint> LiteralEndpoint(const HostPort& target) {
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(target.host, ec);
  std::uint16_t port = 0;
  const char* end = target.port.data() + target.port.size();
  const auto parsed = std::from_chars(target.port.data(), end, port);
  if (ec || target.port.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return tcp::endpoint(address, port);
}

// Tries each address a name resolves to in turn, as a dialer does for hosts with several.
asio::awaitable<std::error_code> ConnectToAny(net::Conn& conn, const tcp::resolver::results_type& endpoints) {
  std::error_code ec = asio::error::not_found;  // what an empty list gives
  for (const auto& entry : endpoints) {
    // The socket alone is closed: the connection's deadline still bounds the next attempt.
    std::error_code ignored;
    conn.Socket().close(ignored);
    ec = co_await conn.Connect(entry.endpoint());
    if (!ec || ec == asio::error::timed_out) break;
  }
  co_return ec;
}

asio::awaitable<std::error_code> ResolveAndConnect(net::Conn& conn, const HostPort& target) {
  // A literal needs no lookup and no hand-off to the resolver's thread.
  if (const std::optional<tcp::endpoint> literal = LiteralEndpoint(target)) co_return co_await conn.Connect(*literal);
  tcp::resolver resolver(conn.Socket().get_executor());
  auto [resolveError, endpoints] = co_await resolver.async_resolve(target.host, target.port, kAwaitTuple);
  if (resolveError) co_return resolveError;
  co_return co_await ConnectToAny(conn, endpoints);
}

}  // namespace

asio::awaitable<Result<std::unique_ptr<net::Conn>>> DialTcp(asio::any_io_executor executor, std::string_view address,
                                                            net::Clock::duration timeout) {
  using Dialed = Result<std::unique_ptr<net::Conn>>;
  const Result<HostPort> target = SplitHostPort(address);
  if (target.err) co_return Dialed{nullptr, target.err};

  auto conn = std::make_unique<net::Conn>(tcp::socket(executor));
  conn->SetWriteDeadline(net::Clock::now() + timeout);
  if (const std::error_code ec = co_await ResolveAndConnect(*conn, target.value)) {
    co_return Dialed{nullptr, Error(net::ErrorText(ec))};
  }
  conn->SetWriteDeadline(net::kNoDeadline);
  co_return Dialed{std::move(conn), {}};
}

}  // namespace qor::CommonTcp
