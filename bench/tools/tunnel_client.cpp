#include "tunnel_client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <cstdint>
#include <vector>

#include "bench_net.h"
#include "servers.h"

namespace qor::bench {

namespace {

using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<bool> WriteText(tcp::socket& socket, const std::string& text) {
  auto [ec, n] = co_await asio::async_write(socket, asio::buffer(text), kTuple);
  co_return !ec;
}

asio::awaitable<bool> ReadExactly(tcp::socket& socket, std::uint8_t* data, std::size_t n) {
  auto [ec, got] = co_await asio::async_read(socket, asio::buffer(data, n), kTuple);
  co_return !ec;
}

// Reads the proxy's answer head octet by octet would be slow; the target speaks only after the
// request, so everything up to the empty line is the proxy's.
asio::awaitable<bool> HttpConnect(tcp::socket& socket, const TunnelPlan& plan) {
  const std::string target = plan.target.address().to_string() + ":" + std::to_string(plan.target.port());
  const std::optional<Login> login =
      plan.kind == ClientKind::ConnectWithAuth ? std::optional<Login>(Login{plan.user, plan.password}) : std::nullopt;
  if (!co_await WriteText(socket, ConnectHead(target, login))) co_return false;
  asio::streambuf head(4096);
  auto [ec, n] = co_await asio::async_read_until(socket, head, "\r\n\r\n", kTuple);
  if (ec || head.size() != n) co_return false;
  const std::string status(asio::buffers_begin(head.data()), asio::buffers_begin(head.data()) + 12);
  co_return status.find(" 200") != std::string::npos;
}

asio::awaitable<bool> Socks5Connect(tcp::socket& socket, const TunnelPlan& plan) {
  if (!co_await WriteText(socket, std::string("\x05\x02\x00\x02", 4))) co_return false;
  std::array<std::uint8_t, 10> reply{};
  if (!co_await ReadExactly(socket, reply.data(), 2) || reply[0] != 5) co_return false;
  if (reply[1] == 2) {
    std::string login = "\x01";
    login += static_cast<char>(plan.user.size());
    login += plan.user;
    login += static_cast<char>(plan.password.size());
    login += plan.password;
    if (!co_await WriteText(socket, login)) co_return false;
    if (!co_await ReadExactly(socket, reply.data(), 2) || reply[1] != 0) co_return false;
  } else if (reply[1] != 0) {
    co_return false;
  }
  const auto address = plan.target.address().to_v4().to_bytes();
  std::string request("\x05\x01\x00\x01", 4);
  request.append(reinterpret_cast<const char*>(address.data()), address.size());
  request += static_cast<char>(plan.target.port() >> 8);
  request += static_cast<char>(plan.target.port() & 0xff);
  if (!co_await WriteText(socket, request)) co_return false;
  if (!co_await ReadExactly(socket, reply.data(), 4) || reply[1] != 0) co_return false;
  const std::size_t rest = reply[3] == 1 ? 6 : reply[3] == 4 ? 18 : 0;
  if (rest == 0) co_return false;
  std::vector<std::uint8_t> tail(rest);
  co_return co_await ReadExactly(socket, tail.data(), rest);
}

}  // namespace

asio::ip::address SourceAddress(std::size_t i) {
  return asio::ip::make_address_v4(static_cast<asio::ip::address_v4::uint_type>((127u << 24) | (2 + i % 250)));
}

asio::awaitable<std::optional<tcp::socket>> ConnectToProxy(const TunnelPlan& plan, std::size_t i) {
  tcp::socket socket(co_await asio::this_coro::executor);
  std::error_code ec;
  socket.open(tcp::v4(), ec);
  if (!ec) socket.bind(tcp::endpoint(SourceAddress(i), 0), ec);
  if (ec) co_return std::nullopt;
  auto [connectError] = co_await socket.async_connect(plan.proxy, kTuple);
  if (connectError) co_return std::nullopt;
  socket.set_option(tcp::no_delay(true));
  co_return std::move(socket);
}

asio::awaitable<bool> PlainRequest(tcp::socket& socket, const TunnelPlan& plan, std::string& pending) {
  const std::string target = plan.target.address().to_string() + ":" + std::to_string(plan.target.port());
  std::string request = "GET http://" + target + "/r HTTP/1.1\r\nHost: " + target + "\r\n";
  if (plan.kind == ClientKind::ConnectWithAuth) request += ProxyAuthorizationLine(Login{plan.user, plan.password});
  if (!co_await WriteText(socket, request + "\r\n")) co_return false;
  std::array<char, 4096> chunk;
  std::size_t headEnd;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    if (ec) co_return false;
    pending.append(chunk.data(), n);
  }
  // Field names in any case: haproxy writes them in lower case.
  std::string head = pending.substr(0, headEnd + 4);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t lengthAt = head.find("content-length:");
  if (!head.starts_with("http/1.1 200 ") || lengthAt == std::string::npos) co_return false;
  const std::size_t total = headEnd + 4 + std::stoul(head.substr(lengthAt + 15));
  while (pending.size() < total) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    if (ec) co_return false;
    pending.append(chunk.data(), n);
  }
  pending.erase(0, total);
  co_return true;
}

asio::awaitable<std::optional<tcp::socket>> OpenTunnel(const TunnelPlan& plan, std::size_t i, char mode) {
  std::optional<tcp::socket> connected = co_await ConnectToProxy(plan, i);
  if (!connected) co_return std::nullopt;
  tcp::socket socket = std::move(*connected);
  const bool open = plan.kind == ClientKind::Socks5 ? co_await Socks5Connect(socket, plan)
                                                    : co_await HttpConnect(socket, plan);
  if (!open) co_return std::nullopt;
  std::array<std::uint8_t, kMessageSize> message{};
  message[0] = static_cast<std::uint8_t>(mode);
  auto [writeError, written] = co_await asio::async_write(socket, asio::buffer(message), kTuple);
  if (writeError || !co_await ReadExactly(socket, message.data(), message.size())) co_return std::nullopt;
  co_return std::move(socket);
}

}  // namespace qor::bench
