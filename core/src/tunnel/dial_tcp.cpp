#include "tunnel/dial_tcp.h"

#include <asio/connect.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "util/net/io_error.h"
#include "util/net_address.h"

namespace qor::CommonTcp {

namespace {

using asio::ip::tcp;
constexpr auto kAwaitTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<std::error_code> ResolveAndConnect(tcp::socket& socket, const HostPort& target) {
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
