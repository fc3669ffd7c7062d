#include "loopback_fixture.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <sstream>

namespace qor::testing {

namespace {

// Delivers the error code beside the result instead of throwing, so an end of stream is an
// ordinary value that ends a script step.
constexpr auto kAwaitTuple = asio::experimental::as_tuple(asio::use_awaitable);

asio::awaitable<void> PlayScript(asio::ip::tcp::socket& peer, std::vector<Step> script, Transcript& transcript) {
  for (const Step& step : script) {
    if (step.kind == Step::Pause) {
      asio::steady_timer timer(peer.get_executor(), step.pause);
      co_await timer.async_wait(kAwaitTuple);
      continue;
    }
    if (step.kind == Step::Send) {
      auto [ec, n] = co_await asio::async_write(peer, asio::buffer(step.bytes), kAwaitTuple);
      (void)n;
      if (ec) break;
      continue;
    }
    Bytes got(step.bytes.size());
    auto [ec, n] = co_await asio::async_read(peer, asio::buffer(got), kAwaitTuple);
    got.resize(n);
    transcript.received.push_back(std::move(got));
    if (ec) break;
  }
  std::error_code ignored;
  peer.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  for (;;) {
    std::uint8_t buffer[512];
    auto [ec, n] = co_await peer.async_read_some(asio::buffer(buffer), kAwaitTuple);
    transcript.trailing.insert(transcript.trailing.end(), buffer, buffer + n);
    if (ec) break;
  }
}

}  // namespace

// Octets must be separated by white space: `0501` would be one number, cut to 01 by the cast. Text
// that is not hexadecimal makes stoul throw.
Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string octet;
  while (in >> octet) out.push_back(static_cast<std::uint8_t>(std::stoul(octet, nullptr, 16)));
  return out;
}

Bytes Octets(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes ConnectToName(const std::string& name, const char* port) {
  return Concat({Hex("05 01 00 03"), Bytes{static_cast<std::uint8_t>(name.size())}, Octets(name), Hex(port)});
}

Loopback::Loopback(bool ipv6) {
  const auto address =
      ipv6 ? asio::ip::address(asio::ip::address_v6::loopback()) : asio::ip::address(asio::ip::address_v4::loopback());
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(address, 0));
  peer.connect(acceptor.local_endpoint());
  local = std::make_unique<net::Conn>(acceptor.accept());
}

Transcript Loopback::Run(asio::awaitable<void> localSide, std::vector<Step> script, std::chrono::seconds limit) {
  Transcript transcript;
  bool localDone = false;
  bool peerDone = false;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        co_await std::move(localSide);
        local->Close();
        localDone = true;
      },
      asio::detached);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        co_await PlayScript(peer, std::move(script), transcript);
        peerDone = true;
      },
      asio::detached);
  io.run_for(limit);
  EXPECT_TRUE(localDone) << "the local side did not finish in time";
  EXPECT_TRUE(peerDone) << "the peer did not finish in time";
  return transcript;
}

std::vector<Bytes> Loopback::Expected(const std::vector<Step>& script) {
  std::vector<Bytes> expected;
  for (const Step& step : script) {
    if (step.kind == Step::Expect) expected.push_back(step.bytes);
  }
  return expected;
}

}  // namespace qor::testing
