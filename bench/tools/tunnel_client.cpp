/*
 * Plays the client: it connects to the proxy, asks for a tunnel and proves it by one exchange with
 * the target, or sends plain requests instead. Opening a tunnel runs connect, handshake and
 * exchange in that order, and a failure at any step gives an empty result and closes the socket as
 * it goes out of scope. Both handshakes send through one writer, so a slow client is slow in
 * either protocol. Network errors come back as values, not exceptions. No step sets a time limit,
 * so the caller has to bound the run.
 */
#include "tunnel_client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <cstdint>
#include <tuple>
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

// A slow client's head: one octet, then a pause, and so on.
asio::awaitable<bool> WriteSlowly(tcp::socket& socket, const std::string& text, std::chrono::milliseconds gap) {
  asio::steady_timer pause(socket.get_executor());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0) {
      pause.expires_after(gap);
      auto [ec] = co_await pause.async_wait(kTuple);
      if (ec) co_return false;
    }
    auto [ec, n] = co_await asio::async_write(socket, asio::buffer(text.data() + i, 1), kTuple);
    if (ec) co_return false;
  }
  co_return true;
}

asio::awaitable<bool> WriteHead(tcp::socket& socket, const std::string& text, const TunnelPlan& plan) {
  if (plan.headOctetGap.count() > 0) co_return co_await WriteSlowly(socket, text, plan.headOctetGap);
  co_return co_await WriteText(socket, text);
}

asio::awaitable<bool> ReadExactly(tcp::socket& socket, std::uint8_t* data, std::size_t n) {
  auto [ec, got] = co_await asio::async_read(socket, asio::buffer(data, n), kTuple);
  co_return !ec;
}

// Where an answer head ends: after "\r\n\r\n", or "\n\n" (lines ended by line feeds alone).
std::size_t HeadEnd(const std::string& text) {
  // The earlier of the two endings wins, so a blank line in octets behind the head is not taken
  // for its end. "HTTP/1.1 200 OK\r\n\r\n" has its ending at 15 and gives 19.
  const std::size_t crlf = text.find("\r\n\r\n");
  const std::size_t lf = text.find("\n\n");
  if (crlf != std::string::npos && (lf == std::string::npos || crlf < lf)) return crlf + 4;
  return lf == std::string::npos ? std::string::npos : lf + 2;
}

// The status of "HTTP/1.x NNN …"; 0 when the text is no status line.
int StatusOf(const std::string& head) {
  if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12 || head[8] != ' ') return 0;
  const std::string digits = head.substr(9, 3);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return 0;
  return std::stoi(digits);
}

asio::awaitable<HandshakeResult> HttpConnect(tcp::socket& socket, const TunnelPlan& plan) {
  HandshakeResult result;
  const std::string target = plan.target.address().to_string() + ":" + std::to_string(plan.target.port());
  const std::optional<Login> login =
      plan.kind == ClientKind::ConnectWithAuth ? std::optional<Login>(Login{plan.user, plan.password}) : std::nullopt;
  if (!co_await WriteHead(socket, ConnectHead(target, login), plan)) co_return result;
  std::string answer;
  std::array<char, 4096> chunk;
  std::size_t end;
  // The whole text is searched again after each read, since the ending can be split between two.
  // The limit stops a peer that never ends its head; it is tested before a read, so the text can
  // reach 8191 + 4096 octets.
  while ((end = HeadEnd(answer)) == std::string::npos && answer.size() < 8192) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    answer.append(chunk.data(), n);
    if (ec) break;
  }
  // Set before the check for a complete head, so a proxy that closes early still has its status
  // reported.
  result.httpStatus = StatusOf(answer);
  if (end == std::string::npos) co_return result;
  result.early = answer.substr(end);
  result.open = result.httpStatus == 200;
  co_return result;
}

asio::awaitable<HandshakeResult> Socks5Connect(tcp::socket& socket, const TunnelPlan& plan) {
  HandshakeResult result;
  // The length is given because the text holds a zero octet, where the string would otherwise end.
  // It offers two methods, none (0) and user name with password (2); the branches below follow the
  // proxy's choice.
  if (!co_await WriteHead(socket, std::string("\x05\x02\x00\x02", 4), plan)) co_return result;
  std::array<std::uint8_t, 10> reply{};
  if (!co_await ReadExactly(socket, reply.data(), 2) || reply[0] != 5) co_return result;
  if (reply[1] == 2) {
    std::string login = "\x01";
    // Each length is sent as one octet, so user and password must be at most 255 octets long.
    login += static_cast<char>(plan.user.size());
    login += plan.user;
    login += static_cast<char>(plan.password.size());
    login += plan.password;
    if (!co_await WriteHead(socket, login, plan)) co_return result;
    if (!co_await ReadExactly(socket, reply.data(), 2) || reply[1] != 0) co_return result;
  } else if (reply[1] != 0) {
    co_return result;
  }
  // to_v4 throws for an IPv6 address, so a SOCKS5 plan needs an IPv4 target.
  const auto address = plan.target.address().to_v4().to_bytes();
  std::string request("\x05\x01\x00\x01", 4);
  request.append(reinterpret_cast<const char*>(address.data()), address.size());
  // High octet first: port 8080 goes out as 0x1f, 0x90.
  request += static_cast<char>(plan.target.port() >> 8);
  request += static_cast<char>(plan.target.port() & 0xff);
  if (!co_await WriteHead(socket, request, plan)) co_return result;
  if (!co_await ReadExactly(socket, reply.data(), 4)) co_return result;
  result.socksReply = reply[1];
  // What remains is an address and a two-octet port: 4 + 2 for IPv4, 16 + 2 for IPv6. On success
  // it is read to the end, so that the tunnel's own octets come next on the socket; another
  // address type counts as not open.
  const std::size_t rest = reply[3] == 1 ? 6 : reply[3] == 4 ? 18 : 0;
  if (rest == 0) co_return result;
  std::vector<std::uint8_t> tail(rest);
  result.open = reply[1] == 0 && co_await ReadExactly(socket, tail.data(), rest);
  co_return result;
}

}  // namespace

asio::ip::address SourceAddress(std::size_t i) {
  return asio::ip::make_address_v4(static_cast<asio::ip::address_v4::uint_type>((127u << 24) | (2 + i % 250)));
}

asio::awaitable<std::optional<tcp::socket>> ConnectToProxy(const TunnelPlan& plan, std::size_t i,
                                                           std::error_code* error) {
  tcp::socket socket(co_await asio::this_coro::executor);
  std::error_code ec;
  socket.open(tcp::v4(), ec);
  // Binding before connecting fixes the source address, and port 0 lets the system pick the port.
  // Each step runs only if the one before went well, so ec keeps the first failure.
  if (!ec) socket.bind(tcp::endpoint(SourceAddress(i), 0), ec);
  if (!ec) std::tie(ec) = co_await socket.async_connect(plan.proxy, kTuple);
  if (ec) {
    if (error) *error = ec;
    co_return std::nullopt;
  }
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
  // pending may already hold this answer, or part of it, from the previous call's last read, so it
  // is searched before anything is read.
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
  // Fifteen is the length of "content-length:"; stoul skips the blank and stops at the line's end.
  // With the head's ending found at 36 and a body of 100, total is 36 + 4 + 100 = 140.
  const std::size_t total = headEnd + 4 + std::stoul(head.substr(lengthAt + 15));
  while (pending.size() < total) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), kTuple);
    if (ec) co_return false;
    pending.append(chunk.data(), n);
  }
  // Only this answer goes; what follows stays for the next call. After a false return pending may
  // hold part of an answer, so the caller must clear it when it drops the connection.
  pending.erase(0, total);
  co_return true;
}

asio::awaitable<HandshakeResult> Handshake(tcp::socket& socket, const TunnelPlan& plan) {
  if (plan.kind == ClientKind::Socks5) co_return co_await Socks5Connect(socket, plan);
  co_return co_await HttpConnect(socket, plan);
}

asio::awaitable<std::optional<tcp::socket>> OpenTunnel(const TunnelPlan& plan, std::size_t i, char mode) {
  std::optional<tcp::socket> connected = co_await ConnectToProxy(plan, i);
  if (!connected) co_return std::nullopt;
  tcp::socket socket = std::move(*connected);
  // The target speaks only after the request: octets before it are not the target's.
  const HandshakeResult handshake = co_await Handshake(socket, plan);
  if (!handshake.open || !handshake.early.empty()) co_return std::nullopt;
  Message message{};
  message[0] = static_cast<std::uint8_t>(mode);
  // The default step of 262144 goes out as 0, 0, 4, 0, low octet first.
  WriteStep(message, plan.step);
  auto [writeError, written] = co_await asio::async_write(socket, asio::buffer(message), kTuple);
  if (writeError || !co_await ReadExactly(socket, message.data(), message.size())) co_return std::nullopt;
  co_return std::move(socket);
}

}  // namespace qor::bench
