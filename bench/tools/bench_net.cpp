#include "bench_net.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>
#include <stdexcept>

namespace qor::bench {

namespace {

constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

std::string Base64(const std::string& in) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const unsigned char c : in) {
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) out += kDigits[(bits >> (count -= 6)) & 63];
  }
  if (count > 0) out += kDigits[(bits << (6 - count)) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

asio::awaitable<void> CopyOneWay(tcp::socket& from, tcp::socket& to) {
  std::array<char, 2048> buffer;
  for (;;) {
    auto [readError, n] = co_await from.async_read_some(asio::buffer(buffer), kTuple);
    if (n == 0) break;
    auto [writeError, written] = co_await asio::async_write(to, asio::buffer(buffer.data(), n), kTuple);
    if (writeError) break;
  }
  std::error_code ignored;
  from.close(ignored);
  to.close(ignored);
}

// Pipes kept for the next burst of any connection on this thread: a connection holds one only
// while octets move, so thousands of quiet tunnels need no descriptors beyond their sockets.
std::vector<std::array<int, 2>>& IdlePipes() {
  thread_local std::vector<std::array<int, 2>> idle;
  return idle;
}

bool TakePipe(std::array<int, 2>& pipe) {
  auto& idle = IdlePipes();
  if (!idle.empty()) {
    pipe = idle.back();
    idle.pop_back();
    return true;
  }
  return ::pipe2(pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0;
}

void ReturnPipe(const std::array<int, 2>& pipe, bool empty) {
  if (empty && IdlePipes().size() < 64) {
    IdlePipes().push_back(pipe);
    return;
  }
  ::close(pipe[0]);
  ::close(pipe[1]);
}

// Moves what `from` has ready to `to`; false when the direction is over.
asio::awaitable<bool> SpliceBurst(tcp::socket& from, tcp::socket& to, std::array<int, 2>& pipe) {
  for (;;) {
    if (!from.is_open() || !to.is_open()) co_return false;
    const ssize_t in =
        ::splice(from.native_handle(), nullptr, pipe[1], nullptr, 1 << 16, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (in < 0 && errno == EAGAIN) co_return true;
    if (in <= 0) co_return false;
    std::size_t pending = static_cast<std::size_t>(in);
    while (pending > 0) {
      if (!to.is_open()) co_return false;
      const ssize_t out =
          ::splice(pipe[0], nullptr, to.native_handle(), nullptr, pending, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
      if (out > 0) {
        pending -= static_cast<std::size_t>(out);
        continue;
      }
      if (out < 0 && errno == EAGAIN) {
        auto [ec] = co_await to.async_wait(tcp::socket::wait_write, kTuple);
        if (!ec) continue;
      }
      co_return false;
    }
  }
}

asio::awaitable<void> SpliceOneWay(tcp::socket& from, tcp::socket& to) {
  for (;;) {
    std::array<int, 2> pipe{};
    if (!TakePipe(pipe)) break;
    const bool more = co_await SpliceBurst(from, to, pipe);
    ReturnPipe(pipe, more);  // a burst that ended early may leave octets in the pipe
    if (!more) break;
    auto [ec] = co_await from.async_wait(tcp::socket::wait_read, kTuple);
    if (ec) break;
  }
  std::error_code ignored;
  from.close(ignored);
  to.close(ignored);
}

// The sockets of a ResettingRelay and the octets still allowed through them.
struct ResetPair {
  ResetPair(tcp::socket first, tcp::socket second, std::size_t budget)
      : a(std::move(first)), b(std::move(second)), left(budget) {}

  tcp::socket a;
  tcp::socket b;
  std::size_t left;

  void Reset() {
    for (tcp::socket* socket : {&a, &b}) {
      std::error_code ignored;
      socket->set_option(tcp::socket::linger(true, 0), ignored);
      socket->close(ignored);
    }
  }
};

asio::awaitable<void> CopyUntilReset(tcp::socket& from, tcp::socket& to, ResetPair& pair) {
  std::array<char, 2048> buffer;
  while (from.is_open() && to.is_open()) {
    const std::size_t most = std::min(buffer.size(), pair.left);
    auto [readError, n] = co_await from.async_read_some(asio::buffer(buffer.data(), most), kTuple);
    if (n == 0) break;
    auto [writeError, written] = co_await asio::async_write(to, asio::buffer(buffer.data(), n), kTuple);
    if (writeError) break;
    // Both directions read against the same budget, so a read may take more than is left.
    if (n >= pair.left) {
      pair.Reset();
      co_return;
    }
    pair.left -= n;
  }
  std::error_code ignored;
  from.close(ignored);
  to.close(ignored);
}

}  // namespace

std::string ProxyAuthorizationLine(const Login& login) {
  return "Proxy-Authorization: Basic " + Base64(login.user + ":" + login.password) + "\r\n";
}

std::string ConnectHead(const std::string& target, const std::optional<Login>& login) {
  std::string head = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (login) head += ProxyAuthorizationLine(*login);
  return head + "\r\n";
}

tcp::endpoint ParseEndpoint(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("not host:port: " + text);
  return {asio::ip::make_address(text.substr(0, colon)), static_cast<std::uint16_t>(std::stoi(text.substr(colon + 1)))};
}

tcp::acceptor Listen(asio::io_context& io, std::uint16_t port) {
  tcp::acceptor acceptor(io);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(tcp::acceptor::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(4096);
  return acceptor;
}

asio::awaitable<std::optional<tcp::socket>> Dial(const tcp::endpoint& endpoint) {
  tcp::socket socket(co_await asio::this_coro::executor);
  auto [ec] = co_await socket.async_connect(endpoint, kTuple);
  if (ec) co_return std::nullopt;
  socket.set_option(tcp::no_delay(true));
  co_return std::move(socket);
}

asio::awaitable<void> AcceptLoop(tcp::acceptor& acceptor, std::function<asio::awaitable<void>(tcp::socket)> serve) {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(kTuple);
    if (ec) {
      if (!acceptor.is_open()) co_return;
      continue;  // out of descriptors for a moment, say
    }
    socket.set_option(tcp::no_delay(true));
    asio::co_spawn(acceptor.get_executor(), serve(std::move(socket)), asio::detached);
  }
}

void StartAccepting(asio::io_context& io, std::uint16_t port, std::function<asio::awaitable<void>(tcp::socket)> serve) {
  auto acceptor = std::make_shared<tcp::acceptor>(Listen(io, port));
  asio::co_spawn(
      io, [acceptor, serve = std::move(serve)]() -> asio::awaitable<void> { co_await AcceptLoop(*acceptor, serve); },
      asio::detached);
}

asio::awaitable<void> CopyRelay(tcp::socket a, tcp::socket b) {
  using namespace asio::experimental::awaitable_operators;
  co_await (CopyOneWay(a, b) && CopyOneWay(b, a));
}

asio::awaitable<void> SpliceRelay(tcp::socket a, tcp::socket b) {
  using namespace asio::experimental::awaitable_operators;
  std::signal(SIGPIPE, SIG_IGN);
  a.native_non_blocking(true);
  b.native_non_blocking(true);
  co_await (SpliceOneWay(a, b) && SpliceOneWay(b, a));
}

asio::awaitable<void> ResettingRelay(tcp::socket a, tcp::socket b, std::size_t budget) {
  using namespace asio::experimental::awaitable_operators;
  ResetPair pair(std::move(a), std::move(b), budget);
  co_await (CopyUntilReset(pair.a, pair.b, pair) && CopyUntilReset(pair.b, pair.a, pair));
}

void RaiseOpenFileLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace qor::bench
