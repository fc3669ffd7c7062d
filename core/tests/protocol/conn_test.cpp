// The connection type's deadlines, reads and addresses, over loopback.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/error.hpp>
#include <array>
#include <functional>
#include <optional>
#include <vector>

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
    // The deadline falls 300 ms before the peer sends, so the first read can end only by timing
    // out.
    pair.local->SetReadDeadline(net::Clock::now() + 100ms);
    first = (co_await pair.local->ReadSome(buffer)).ec;
    // A timeout must not spoil the connection: once the deadline is cleared, the same object waits
    // for "late" and receives it.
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
    // Takes "ab" and leaves "cd" of the four octets sent, so the next read would succeed at once
    // if the passed deadline were not checked first.
    co_await net::ReadFull(*pair.local, std::span(buffer).first(2));  // data is there
    pair.local->SetDeadline(net::Clock::now() - 1ms);
    read = (co_await pair.local->ReadSome(buffer)).ec;
    write = co_await pair.local->WriteAll(net::Octets("x"));
  };
  const Transcript transcript = pair.Run(local(), {Send(Octets("abcd"))});
  EXPECT_EQ(read, asio::error::timed_out);
  EXPECT_EQ(write, asio::error::timed_out);
  // Nothing may arrive at the peer: the write has to fail before its "x" is sent.
  EXPECT_TRUE(transcript.trailing.empty());
}

TEST(ConnTest, MovingTheDeadlineWhileAReadWaitsTakesEffect) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetReadDeadline(net::Clock::now() + 100ms);
    // Pushed out while the read below waits.
    asio::co_spawn(
        pair.io,
        [&]() -> asio::awaitable<void> {
          pair.local->SetReadDeadline(net::Clock::now() + 10s);
          co_return;
        },
        asio::detached);
    std::array<std::uint8_t, 16> buffer;
    ec = (co_await pair.local->ReadSome(buffer)).ec;
  };
  pair.Run(local(), {Pause(400ms), Send(Octets("data"))});
  EXPECT_FALSE(ec) << ec.message();
}

// Tests each direction with the other one's deadline already passed: first a read under an expired
// write deadline, then a write under an expired read deadline.
TEST(ConnTest, ReadAndWriteDeadlinesAreIndependent) {
  Loopback pair;
  std::error_code read;
  std::error_code write;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetWriteDeadline(net::Clock::now() - 1ms);
    pair.local->SetReadDeadline(net::kNoDeadline);
    std::array<std::uint8_t, 4> buffer;
    read = co_await net::ReadFull(*pair.local, buffer);
    // Clears both directions, since the write deadline set at the start has passed and would fail
    // the write below.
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
    // The 200 ms end well inside the peer's pause of 600 ms, so the write is still blocked when
    // its deadline passes.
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
  pair.Run(local(),
           {Send(Octets("ab")), Pause(50ms), Send(Octets("cd")), Pause(50ms), Send(Octets("ef")), Send(Octets("gh"))});
  EXPECT_EQ(message, "abcdef");
  EXPECT_EQ(shortRead, asio::error::eof);
}

TEST(ConnTest, CloseEndsAWaitingReadWithoutCallingItATimeout) {
  Loopback pair;
  std::error_code ec;
  auto local = [&]() -> asio::awaitable<void> {
    pair.local->SetReadDeadline(net::Clock::now() + 10s);
    asio::co_spawn(
        pair.io,
        [&]() -> asio::awaitable<void> {
          pair.local->Close();
          co_return;
        },
        asio::detached);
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
  // The peer's remote endpoint is the local side's own address, which gives an expected value that
  // does not come from the connection under test.
  const auto localPort = std::to_string(pair.peer.remote_endpoint().port());
  EXPECT_EQ(pair.local->RemoteAddress(), "127.0.0.1:" + peerPort);
  EXPECT_EQ(pair.local->LocalAddress(), "127.0.0.1:" + localPort);
}

TEST(ConnTest, Ipv6AddressesAreBracketed) {
  // Held by pointer so that the pair can be built inside the try block and still be used after it.
  std::unique_ptr<Loopback> pair;
  try {
    pair = std::make_unique<Loopback>(true);
  } catch (const std::system_error&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  const auto peerPort = std::to_string(pair->peer.local_endpoint().port());
  EXPECT_EQ(pair->local->RemoteAddress(), "[::1]:" + peerPort);
}

// Connections on one context, each with a silent peer: conns[i] is the side under test.
struct Connections {
  explicit Connections(std::size_t count) {
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
    // Connecting returns before accept is called because the system completes the handshake for a
    // listening socket. Accepting in the same round pairs peers[i] with conns[i].
    for (std::size_t i = 0; i < count; ++i) {
      peers.emplace_back(io).connect(acceptor.local_endpoint());
      conns.push_back(std::make_unique<net::Conn>(acceptor.accept()));
    }
    reads.resize(count);
  }

  // Reads once from conns[i] in the background; the outcome lands in reads[i], then `then` runs.
  void SpawnRead(std::size_t i, std::function<void()> then = {}) {
    ++readsRunning;
    asio::co_spawn(
        io,
        [this, i, then = std::move(then)]() -> asio::awaitable<void> {
          std::array<std::uint8_t, 8> buffer;
          reads[i] = co_await conns[i]->ReadSome(buffer);
          --readsRunning;
          if (then) then();
        },
        asio::detached);
  }

  // Runs until the reads spawned have ended, or a time limit passes: deadlines still set keep the
  // context busy with ticks.
  void RunReads() {
    // A read that never ends leaves its entry in reads empty after these 5 seconds, so tests check
    // that entry before they look into it.
    const auto limit = net::Clock::now() + 5s;
    while (readsRunning > 0 && net::Clock::now() < limit) io.run_one_for(100ms);
  }

  // Declared first and so destroyed last, after the sockets and connections that belong to it.
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> peers;
  std::vector<std::unique_ptr<net::Conn>> conns;
  std::vector<std::optional<net::ReadResult>> reads;
  int readsRunning = 0;
};

TEST(ConnDeadlineWatchTest, APassedDeadlineEndsOnlyItsOwnConnection) {
  // Connection 0 has no deadline, 1 and 3 have distant ones and 2 a short one. The 10 s deadlines
  // lie beyond the 5 s limit of RunReads, so they cannot be what ends a read here.
  Connections set(4);
  const auto now = net::Clock::now();
  set.conns[1]->SetReadDeadline(now + 10s);
  set.conns[2]->SetReadDeadline(now + 50ms);
  set.conns[3]->SetDeadline(now + 10s);
  for (std::size_t i : {0, 1, 3}) set.SpawnRead(i);
  // Once the short deadline has ended its read, every other peer sends and the rest read that.
  set.SpawnRead(2, [&] {
    for (std::size_t i : {0, 1, 3}) set.peers[i].send(asio::buffer("x", 1));
  });
  set.RunReads();
  for (std::size_t i = 0; i < set.conns.size(); ++i) {
    ASSERT_TRUE(set.reads[i]) << "connection " << i << " never finished its read";
    if (i == 2) {
      EXPECT_EQ(set.reads[i]->ec, asio::error::timed_out);
    } else {
      EXPECT_FALSE(set.reads[i]->ec) << "connection " << i << ": " << set.reads[i]->ec.message();
      EXPECT_EQ(set.reads[i]->n, 1u);
    }
  }
}

TEST(ConnDeadlineWatchTest, ADestroyedConnectionIsForgottenByTheWatch) {
  Connections set(2);
  // Passes while the watch still ticks for the other connection's later deadline.
  set.conns[0]->SetReadDeadline(net::Clock::now() + 30ms);
  // Destroyed with its deadline still pending. A watch that kept the entry would reach for a freed
  // connection about 30 ms later, while the read on connection 1 keeps the context running until
  // 200 ms.
  set.conns[0].reset();
  set.conns[1]->SetReadDeadline(net::Clock::now() + 200ms);
  set.SpawnRead(1);
  set.RunReads();
  ASSERT_TRUE(set.reads[1]);
  EXPECT_EQ(set.reads[1]->ec, asio::error::timed_out);
}

TEST(ConnDeadlineWatchTest, AMovedConnectionTakesItsDeadlineAlong) {
  Connections set(1);
  // Set before the move and not again afterwards. If it stayed behind with the old object, the
  // read would wait until RunReads gives up and reads[0] would be empty.
  set.conns[0]->SetReadDeadline(net::Clock::now() + 100ms);
  auto moved = std::make_unique<net::Conn>(std::move(*set.conns[0]));
  set.conns[0] = std::move(moved);  // the moved-from connection is freed here
  set.SpawnRead(0);
  set.RunReads();
  ASSERT_TRUE(set.reads[0]);
  EXPECT_EQ(set.reads[0]->ec, asio::error::timed_out);
}

// Connects conn to `to` within `within` and runs io until that has ended; none if it never did.
std::optional<std::error_code> RunConnect(asio::io_context& io, net::Conn& conn, const asio::ip::tcp::endpoint& to,
                                          net::Clock::duration within) {
  std::optional<std::error_code> outcome;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        conn.SetWriteDeadline(net::Clock::now() + within);
        outcome = co_await conn.Connect(to);
        conn.SetWriteDeadline(net::kNoDeadline);
      },
      asio::detached);
  io.restart();
  io.run_for(10s);
  return outcome;
}

TEST(ConnConnectTest, ConnectsAndReachesThePeer) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  net::Conn conn(asio::ip::tcp::socket{io});
  // Succeeds although nothing has been accepted yet: the handshake is completed by the system, and
  // the accept below picks up the waiting connection.
  const std::optional<std::error_code> connected = RunConnect(io, conn, acceptor.local_endpoint(), 5s);
  ASSERT_TRUE(connected);
  EXPECT_FALSE(*connected) << connected->message();
  asio::ip::tcp::socket accepted = acceptor.accept();
  asio::ip::tcp::no_delay noDelay;
  conn.Socket().get_option(noDelay);
  EXPECT_TRUE(noDelay.value()) << "small writes would wait for the peer's ACK";
  EXPECT_EQ(conn.RemoteAddress(), "127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
  EXPECT_EQ(conn.LocalAddress(), "127.0.0.1:" + std::to_string(accepted.remote_endpoint().port()));
}

TEST(ConnConnectTest, APortNobodyListensOnRefuses) {
  asio::io_context io;
  // Bound but not listening: the port stays ours and answers with a reset.
  asio::ip::tcp::socket bound(io, {asio::ip::address_v4::loopback(), 0});
  net::Conn conn(asio::ip::tcp::socket{io});
  const std::optional<std::error_code> connected = RunConnect(io, conn, bound.local_endpoint(), 5s);
  ASSERT_TRUE(connected);
  EXPECT_EQ(*connected, asio::error::connection_refused);
}

TEST(ConnConnectTest, AConnectThatHangsPastItsDeadlineTimesOut) {
  asio::io_context io;
  // A listener that never accepts drops new handshakes once its queue is full, so a connect to it
  // hangs; the attempts before that fill the queue and stay open.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  // Listening again with a backlog of 0 shrinks the queue, so that a few attempts are enough to
  // fill it.
  acceptor.listen(0);
  std::vector<std::unique_ptr<net::Conn>> conns;
  std::optional<std::error_code> hung;
  // At 200 ms each, 16 attempts take little more than 3 seconds. The first one that ends in an
  // error stops the loop; successful ones stay in conns and keep their places in the queue.
  for (int attempt = 0; attempt < 16 && !hung; ++attempt) {
    auto& conn = conns.emplace_back(std::make_unique<net::Conn>(asio::ip::tcp::socket{io}));
    const std::optional<std::error_code> outcome = RunConnect(io, *conn, acceptor.local_endpoint(), 200ms);
    ASSERT_TRUE(outcome) << "attempt " << attempt << " never ended";
    if (*outcome) hung = *outcome;
  }
  // How many handshakes a full queue still lets through depends on the system, so a run without a
  // hanging connect is skipped, not failed.
  if (!hung) GTEST_SKIP() << "this system accepted every handshake";
  EXPECT_EQ(*hung, asio::error::timed_out);
  EXPECT_EQ(net::ErrorText(*hung), "i/o timeout");
}

}  // namespace
}  // namespace qor::testing
