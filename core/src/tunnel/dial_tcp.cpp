#include "tunnel/dial_tcp.h"

#include <asio/connect.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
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

asio::awaitable<std::error_code> ResolveAndConnect(tcp::socket& socket, const HostPort& target) {
  // The resolver runs on a thread of its own; a literal needs no lookup and no thread hand-off.
  if (const std::optional<tcp::endpoint> literal = LiteralEndpoint(target)) {
    auto [connectError] = co_await socket.async_connect(*literal, kAwaitTuple);
    co_return connectError;
  }
  tcp::resolver resolver(socket.get_executor());
  auto [resolveError, endpoints] = co_await resolver.async_resolve(target.host, target.port, kAwaitTuple);
  if (resolveError) co_return resolveError;
  auto [connectError, endpoint] = co_await asio::async_connect(socket, endpoints, kAwaitTuple);
  (void)endpoint;
  co_return connectError;
}

}  // namespace

asio::awaitable<Result<std::unique_ptr<net::Conn>>> DialTcp(asio::any_io_executor executor,
                                                            std::string_view address,
                                                            net::Clock::duration timeout) {
  using namespace asio::experimental::awaitable_operators;
  using Dialed = Result<std::unique_ptr<net::Conn>>;
  const Result<HostPort> target = SplitHostPort(address);
  if (target.err) co_return Dialed{nullptr, target.err};

  tcp::socket socket(executor);
  asio::steady_timer timer(executor);
  timer.expires_after(timeout);
  const auto outcome = co_await (ResolveAndConnect(socket, target.value) || timer.async_wait(kAwaitTuple));
  if (outcome.index() == 1) co_return Dialed{nullptr, Error(net::ErrorText(asio::error::timed_out))};
  if (const std::error_code ec = std::get<0>(outcome)) co_return Dialed{nullptr, Error(net::ErrorText(ec))};
  co_return Dialed{std::make_unique<net::Conn>(std::move(socket)), {}};
}

}  // namespace qor::CommonTcp
