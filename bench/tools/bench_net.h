#pragma once
// Small networking pieces shared by the load generator and its stand-in servers: loopback
// endpoints, listening sockets and the plain relays used as baselines and by the upstream.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qor::bench {

using asio::ip::tcp;

// "host:port" → endpoint; throws std::invalid_argument on a malformed text.
tcp::endpoint ParseEndpoint(const std::string& text);

struct Login {
  std::string user;
  std::string password;
};

// "Proxy-Authorization: Basic …" with its line end.
std::string ProxyAuthorizationLine(const Login& login);

// "CONNECT target HTTP/1.1" with its Host line, a Basic Proxy-Authorization line when a login is
// given, and the empty line.
std::string ConnectHead(const std::string& target, const std::optional<Login>& login);

// Listens on 127.0.0.1:port with a deep backlog, address reuse on.
tcp::acceptor Listen(asio::io_context& io, std::uint16_t port);

// Connects onward with Nagle off, as every hop here does; nothing when the connect fails.
asio::awaitable<std::optional<tcp::socket>> Dial(const tcp::endpoint& endpoint);

// Accepts forever, starting one detached coroutine per connection.
asio::awaitable<void> AcceptLoop(tcp::acceptor& acceptor, std::function<asio::awaitable<void>(tcp::socket)> serve);
// Listens on 127.0.0.1:port and runs AcceptLoop on io for as long as io runs.
void StartAccepting(asio::io_context& io, std::uint16_t port, std::function<asio::awaitable<void>(tcp::socket)> serve);

// Relays both directions until either ends, then closes both.
// 2048-octet read/write copies: the classic design, as a baseline.
asio::awaitable<void> CopyRelay(tcp::socket a, tcp::socket b);
// splice(2) through a pipe borrowed per burst from a per-thread pool: the floor of what a relay
// can cost.
asio::awaitable<void> SpliceRelay(tcp::socket a, tcp::socket b);
// Copies both ways until `budget` octets have passed in all, then resets both connections (a
// peer that drops a tunnel mid-stream); a side that ends first closes both as usual.
asio::awaitable<void> ResettingRelay(tcp::socket a, tcp::socket b, std::size_t budget);

// Raises the soft open-file limit to the hard one.
void RaiseOpenFileLimit();

}  // namespace qor::bench
