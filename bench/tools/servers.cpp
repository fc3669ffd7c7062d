#include "servers.h"

#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <csignal>
#include <iostream>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "bench_net.h"

namespace qor::bench {

namespace {

constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<void> ServeTarget(tcp::socket socket) {
  Message request{};
  auto [readError, got] = co_await asio::async_read(socket, asio::buffer(request), kTuple);
  if (readError) co_return;
  const Message answer{'A'};
  auto [answerError, sent] = co_await asio::async_write(socket, asio::buffer(answer), kTuple);
  if (answerError) co_return;
  const std::size_t step = ReadStep(request);
  if (request[0] == 'D') {
    const std::vector<char> chunk(step, 'd');
    for (;;) {
      auto [ec, n] = co_await asio::async_write(socket, asio::buffer(chunk), kTuple);
      if (ec) co_return;
    }
  }
  std::vector<char> sink(request[0] == 'U' ? step : 16);
  for (;;) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(sink), kTuple);
    if (ec) co_return;
  }
}

// Plain-HTTP requests without bodies, each answered here with 100 octets as if by the target: the
// upstream and the target in one, so that a first hop's cost per request is what is measured.
asio::awaitable<void> AnswerPlainRequests(tcp::socket client, asio::streambuf& head, std::size_t headSize) {
  static const std::string kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMessageSize) + "\r\n\r\n" +
                                     std::string(kMessageSize, 'A');
  for (;;) {
    head.consume(headSize);
    auto [writeError, written] = co_await asio::async_write(client, asio::buffer(kAnswer), kTuple);
    if (writeError) co_return;
    auto [ec, n] = co_await asio::async_read_until(client, head, "\r\n\r\n", kTuple);
    if (ec) co_return;
    headSize = n;
  }
}

constexpr std::string_view kRefused407 =
    "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"upstream\"\r\n"
    "Content-Length: 23\r\n\r\nauthentication required";
constexpr std::string_view kRefused502 = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";

// The fault a CONNECT target's address asks for: 127.0.1.<fault>.
UpstreamFault FaultOf(const asio::ip::address& host) {
  if (!host.is_v4()) return UpstreamFault::None;
  const auto octets = host.to_v4().to_bytes();
  if (octets[0] != 127 || octets[1] != 0 || octets[2] != 1) return UpstreamFault::None;
  if (octets[3] < 1 || octets[3] > static_cast<std::uint8_t>(UpstreamFault::Stall)) return UpstreamFault::None;
  return static_cast<UpstreamFault>(octets[3]);
}

// 1–32 KiB: past any handshake, well inside a stream that is meant to be cut.
std::size_t ResetBudget() {
  thread_local std::mt19937 random(std::random_device{}());
  return std::uniform_int_distribution<std::size_t>(1024, 32 * 1024)(random);
}

// The answer alone; the connection closes when the caller returns.
asio::awaitable<void> Refuse(tcp::socket& client, std::string_view answer) {
  co_await asio::async_write(client, asio::buffer(answer), kTuple);
}

// Takes and drops what comes until the peer closes: a request that is never answered.
asio::awaitable<void> ReadUntilEnd(tcp::socket& client) {
  std::array<char, 2048> sink;
  for (;;) {
    auto [ec, n] = co_await client.async_read_some(asio::buffer(sink), kTuple);
    if (ec) co_return;
  }
}

// "CONNECT host:port HTTP/1.1" … empty line; the rest of the head is not looked at. Any other
// request is answered directly (AnswerPlainRequests).
asio::awaitable<void> ServeUpstream(tcp::socket client) {
  asio::streambuf head(16 * 1024);
  auto [ec, n] = co_await asio::async_read_until(client, head, "\r\n\r\n", kTuple);
  if (ec) co_return;
  std::string line(asio::buffers_begin(head.data()), asio::buffers_begin(head.data()) + static_cast<long>(n));
  if (line.rfind("CONNECT ", 0) != 0) co_return co_await AnswerPlainRequests(std::move(client), head, n);
  head.consume(n);
  line = line.substr(0, line.find("\r\n"));
  const auto space = line.find(' ');
  const auto second = line.find(' ', space + 1);
  if (line.rfind("CONNECT ", 0) != 0 || second == std::string::npos || head.size() != 0) co_return;
  tcp::endpoint target;
  try {
    target = ParseEndpoint(line.substr(space + 1, second - space - 1));
  } catch (const std::exception&) {
    co_return;
  }
  if (!target.address().is_loopback()) co_return;
  const UpstreamFault fault = FaultOf(target.address());
  if (fault == UpstreamFault::Refuse407 || fault == UpstreamFault::Refuse502) {
    co_return co_await Refuse(client, fault == UpstreamFault::Refuse407 ? kRefused407 : kRefused502);
  }
  if (fault == UpstreamFault::Stall) co_return co_await ReadUntilEnd(client);
  if (fault != UpstreamFault::None) target.address(asio::ip::make_address_v4("127.0.0.1"));
  std::optional<tcp::socket> upstream = co_await Dial(target);
  if (!upstream) co_return;
  static constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
  auto [writeError, written] = co_await asio::async_write(client, asio::buffer(kEstablished), kTuple);
  if (writeError) co_return;
  if (fault == UpstreamFault::ResetMidStream) {
    co_return co_await ResettingRelay(std::move(client), std::move(*upstream), ResetBudget());
  }
  co_await SpliceRelay(std::move(client), std::move(*upstream));
}

// A SOCKS5 first hop that does nothing beyond the protocol: no authentication, the success reply
// before the dial (as the core answers), a CONNECT with a fixed login to the upstream, then the
// read/write relay. It prices SOCKS5's extra round trip on a first hop built like the baselines.
asio::awaitable<void> ServeSocks5(tcp::socket client, tcp::endpoint upstream) {
  std::array<std::uint8_t, 1024> message{};
  auto [greetingError, greeting] = co_await client.async_read_some(asio::buffer(message), kTuple);
  if (greetingError || greeting < 3 || message[0] != 5) co_return;
  static constexpr std::array<std::uint8_t, 2> kNoAuthentication{5, 0};
  auto [methodError, methodSent] = co_await asio::async_write(client, asio::buffer(kNoAuthentication), kTuple);
  if (methodError) co_return;
  // IPv4 targets only: the load generator sends nothing else.
  auto [requestError, request] = co_await client.async_read_some(asio::buffer(message), kTuple);
  if (requestError || request != 10 || message[1] != 1 || message[3] != 1) co_return;
  const asio::ip::address_v4 host({message[4], message[5], message[6], message[7]});
  const std::string target = host.to_string() + ":" + std::to_string(message[8] << 8 | message[9]);
  static constexpr std::array<std::uint8_t, 10> kSucceeded{5, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  auto [replyError, replySent] = co_await asio::async_write(client, asio::buffer(kSucceeded), kTuple);
  if (replyError) co_return;
  std::optional<tcp::socket> onward = co_await Dial(upstream);
  if (!onward) co_return;
  const std::string connect = ConnectHead(target, Login{"bench", "bench"});
  auto [writeError, written] = co_await asio::async_write(*onward, asio::buffer(connect), kTuple);
  if (writeError) co_return;
  // The upstream's answer head comes in one segment; its status is not looked at.
  auto [answerError, answer] = co_await onward->async_read_some(asio::buffer(message), kTuple);
  if (answerError) co_return;
  co_await CopyRelay(std::move(client), std::move(*onward));
}

int Serve(std::uint16_t port, std::function<asio::awaitable<void>(tcp::socket)> serve) {
  std::signal(SIGPIPE, SIG_IGN);
  RaiseOpenFileLimit();
  asio::io_context io(1);
  StartAccepting(io, port, std::move(serve));
  std::cout << "ready " << port << std::endl;
  io.run();
  return 0;
}

std::function<asio::awaitable<void>(tcp::socket)> RelayTo(const std::string& upstream,
                                                          asio::awaitable<void> (*relay)(tcp::socket, tcp::socket)) {
  const tcp::endpoint next = ParseEndpoint(upstream);
  return [next, relay](tcp::socket client) -> asio::awaitable<void> {
    std::optional<tcp::socket> onward = co_await Dial(next);
    if (!onward) co_return;
    co_await relay(std::move(client), std::move(*onward));
  };
}

}  // namespace

int RunTarget(std::uint16_t port) { return Serve(port, ServeTarget); }

int RunUpstream(std::uint16_t port) { return Serve(port, ServeUpstream); }

asio::ip::address_v4 FaultAddress(UpstreamFault fault) {
  return asio::ip::address_v4({127, 0, 1, static_cast<unsigned char>(fault)});
}

int RunCopyRelay(std::uint16_t port, const std::string& upstream) { return Serve(port, RelayTo(upstream, CopyRelay)); }

int RunSpliceRelay(std::uint16_t port, const std::string& upstream) {
  return Serve(port, RelayTo(upstream, SpliceRelay));
}

int RunSocks5Relay(std::uint16_t port, const std::string& upstream) {
  const tcp::endpoint next = ParseEndpoint(upstream);
  return Serve(port, [next](tcp::socket client) { return ServeSocks5(std::move(client), next); });
}

}  // namespace qor::bench
