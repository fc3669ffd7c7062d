// The connection type's deadlines, reads and addresses, over loopback.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/error.hpp>
#include <array>

#include "loopback_fixture.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"

namespace qor::testing {
namespace {

using namespace std::chrono_literals;

TEST(ConnTest, ReadPastItsDeadlineTimesOutAndAClearedDeadlineWaitsAgain) {
  Loopback pair;
  std::error_code first;
  std::string second;
  auto local = [&]() -> asio::awaitable<void> {
    std::array<std::uint8_t, 16> buffer;
    pair.local->SetReadDeadline(net::Clock::now() + 100ms);
    first = (co_await pair.local->ReadSome(buffer)).ec;
    pair.local->SetReadDeadline(net::kNoDeadline);
    const auto read = co_await pair.local->ReadSome(buffer);
    second.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.n));
  };
  // The peer stays silent well past the deadline, then sends.
  pair.Run(local(), {Pause(400ms), Send(Octets("late"))});
  EXPECT_EQ(first, asio::error::timed_out);
  EXPECT_EQ(net::ErrorText(first), "i/o timeout");
  EXPECT_EQ(second, "late");
}

TEST(ConnTest, PassedDeadlineFailsAtOnceEvenWithDataWaiting) {
  Loopback pair;
  std::error_code read;
  std::error_code write;
  auto local = [&]() -> asio::awaitable<void> {
    std::array<std::uint8_t, 16> buffer;
    co_await net::ReadFull(*pair.local, std::span(buffer).first(2));  // data is there
    pair.local->SetDeadline(net::Clock::now() - 1ms);
    read = (co_await pair.local->ReadSome(buffer)).ec;
    write = co_await pair.local->WriteAll(net::Octets("x"));
  };
  const Transcript transcript = pair.Run(local(), {Send(Octets("abcd"))});
  EXPECT_EQ(read, asio::error::timed_out);
  EXPECT_EQ(write, asio::error::timed_out);
  EXPECT_TRUE(transcript.trailing.empty());
}

TEST(ConnTest, MovingTheDeadlineWhileAReadWaitsTakesEffect) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetReadDeadline(net::Clock::now() + 100ms);
    // Pushed out while the read below waits.
    asio::co_spawn(pair.io, [&]() -> asio::awaitable<void> {
      pair.local->SetReadDeadline(net::Clock::now() + 10s);
      co_return;
    }, asio::detached);
    std::array<std::uint8_t, 16> buffer;
    ec = (co_await pair.local->ReadSome(buffer)).ec;
  };
  pair.Run(local(), {Pause(400ms), Send(Octets("data"))});
  EXPECT_FALSE(ec) << ec.message();
}

TEST(ConnTest, ReadAndWriteDeadlinesAreIndependent) {
  Loopback pair;
  std::error_code read;
  std::error_code write;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetWriteDeadline(net::Clock::now() - 1ms);
    pair.local->SetReadDeadline(net::kNoDeadline);
    std::array<std::uint8_t, 4> buffer;
    read = co_await net::ReadFull(*pair.local, buffer);
    pair.local->SetDeadline(net::kNoDeadline);
    pair.local->SetReadDeadline(net::Clock::now() - 1ms);
    write = co_await pair.local->WriteAll(net::Octets("pong"));
  };
  const Transcript transcript = pair.Run(local(), {Send(Octets("ping")), Expect(Octets("pong"))});
  EXPECT_FALSE(read) << read.message();
  EXPECT_FALSE(write) << write.message();
  EXPECT_EQ(transcript.received, Loopback::Expected({Expect(Octets("pong"))}));
}

TEST(ConnTest, WriteBlockedPastItsDeadlineTimesOut) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    // Far more than the socket buffers hold while the peer does not read.
    const Bytes large(16 * 1024 * 1024, 0x55);
    pair.local->SetWriteDeadline(net::Clock::now() + 200ms);
    ec = co_await pair.local->WriteAll(large);
  };
  pair.Run(local(), {Pause(600ms)});
  EXPECT_EQ(ec, asio::error::timed_out);
}

TEST(ConnTest, EndOfStreamReadsAsEof) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    std::array<std::uint8_t, 4> buffer;
    ec = (co_await pair.local->ReadSome(buffer)).ec;
  };
  pair.Run(local(), {});
  EXPECT_EQ(ec, asio::error::eof);
  EXPECT_EQ(net::ErrorText(ec), "EOF");
}

TEST(ConnTest, ReadFullGathersAMessageSentInPieces) {
  Loopback pair;
  std::string message;
  std::error_code shortRead;
  auto local = [&]() -> asio::awaitable<void> {
    std::array<std::uint8_t, 6> buffer;
    if (!co_await net::ReadFull(*pair.local, buffer)) message.assign(buffer.begin(), buffer.end());
    shortRead = co_await net::ReadFull(*pair.local, buffer);
  };
  pair.Run(local(), {Send(Octets("ab")), Pause(50ms), Send(Octets("cd")), Pause(50ms),
                     Send(Octets("ef")), Send(Octets("gh"))});
  EXPECT_EQ(message, "abcdef");
  EXPECT_EQ(shortRead, asio::error::eof);
}

TEST(ConnTest, CloseEndsAWaitingReadWithoutCallingItATimeout) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetReadDeadline(net::Clock::now() + 10s);
    asio::co_spawn(pair.io, [&]() -> asio::awaitable<void> {
      pair.local->Close();
      co_return;
    }, asio::detached);
    std::array<std::uint8_t, 4> buffer;
    ec = (co_await pair.local->ReadSome(buffer)).ec;
  };
  pair.Run(local(), {});
  EXPECT_TRUE(ec);
  EXPECT_NE(ec, asio::error::timed_out);
  EXPECT_FALSE(pair.local->IsOpen());
}

TEST(ConnTest, AddressesAreIpColonPort) {
  Loopback pair;
  const auto peerPort = std::to_string(pair.peer.local_endpoint().port());
  const auto localPort = std::to_string(pair.peer.remote_endpoint().port());
  EXPECT_EQ(pair.local->RemoteAddress(), "127.0.0.1:" + peerPort);
  EXPECT_EQ(pair.local->LocalAddress(), "127.0.0.1:" + localPort);
}

TEST(ConnTest, Ipv6AddressesAreBracketed) {
  std::unique_ptr<Loopback> pair;
  try {
    pair = std::make_unique<Loopback>(true);
  } catch (const std::system_error&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  const auto peerPort = std::to_string(pair->peer.local_endpoint().port());
  EXPECT_EQ(pair->local->RemoteAddress(), "[::1]:" + peerPort);
}

}  // namespace
}  // namespace qor::testing
