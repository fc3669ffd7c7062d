// The relay: two copies, the first to end ends both, counts reported once.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <random>
#include <string>
#include <vector>

#include "asio_test_support.h"
#include "tunnel/io/close_conn.h"
#include "tunnel/io/leaky_buf.h"
#include "tunnel/io/pipe_pool.h"
#include "tunnel/io/relay.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"

namespace qor::io {
namespace {

using tunnel_test::ConnectedPair;
using tunnel_test::CoroutineRunner;
using tunnel_test::LoopbackAcceptor;

struct Traffic {
  int calls = 0;
  std::string err;
  std::int64_t readFlow = -1;
  std::int64_t writeFlow = -1;
};

TrafficCallback Record(Traffic& traffic) {
  return [&traffic](const Error& err, std::int64_t readFlow, std::int64_t writeFlow) {
    ++traffic.calls;
    traffic.err = err.Text();
    traffic.readFlow = readFlow;
    traffic.writeFlow = writeFlow;
  };
}

asio::awaitable<std::string> ReadText(net::Conn& conn, std::size_t n) {
  std::string text(n, '\0');
  const std::error_code ec = co_await net::ReadFull(conn, {reinterpret_cast<std::uint8_t*>(text.data()), n});
  if (ec) text = "read failed: " + net::ErrorText(ec);
  co_return text;
}

asio::awaitable<std::string> ReadEnd(net::Conn& conn) {
  std::array<std::uint8_t, 16> buffer;
  const net::ReadResult read = co_await conn.ReadSome(buffer);
  co_return read.n > 0 ? std::string("data") : net::ErrorText(read.ec);
}

// One relayed pair: the client's peer and the upstream's peer are what the tests drive.
struct RelayedPair {
  net::Conn clientPeer;
  net::Conn client;
  net::Conn upstream;
  net::Conn upstreamPeer;
};

RelayedPair MakeRelayedPair(asio::io_context& io, asio::ip::tcp::acceptor& acceptor) {
  auto [clientPeer, client] = ConnectedPair(io, acceptor);
  auto [upstream, upstreamPeer] = ConnectedPair(io, acceptor);
  return {std::move(clientPeer), std::move(client), std::move(upstream), std::move(upstreamPeer)};
}

struct CloseOrderCase {
  std::string name;
  bool clientClosesFirst;
  bool detached;  // the relay owns the connections and nobody waits for it
};

class RelayCloseOrder : public ::testing::TestWithParam<CloseOrderCase> {};

TEST_P(RelayCloseOrder, FirstEndClosesTheOtherSideAndReportsBothCounts) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  RelayedPair pair = MakeRelayedPair(io, acceptor);
  Traffic traffic;
  std::string requestSeen, answerSeen, otherSideSaw;

  CoroutineRunner runner(io);
  if (GetParam().detached) {
    ioBindDetached(std::move(pair.upstream), std::move(pair.client), Record(traffic), true);
  } else {
    runner.Spawn(ioBind(pair.upstream, pair.client, Record(traffic), true));
  }
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await pair.clientPeer.WriteAll(net::Octets("GET /item"));
    requestSeen = co_await ReadText(pair.upstreamPeer, 9);
    (void)co_await pair.upstreamPeer.WriteAll(net::Octets("answer"));
    answerSeen = co_await ReadText(pair.clientPeer, 6);
    if (GetParam().clientClosesFirst) {
      pair.clientPeer.Close();
      otherSideSaw = co_await ReadEnd(pair.upstreamPeer);
    } else {
      pair.upstreamPeer.Close();
      otherSideSaw = co_await ReadEnd(pair.clientPeer);
    }
  });
  runner.RunAll();

  EXPECT_EQ(requestSeen, "GET /item");
  EXPECT_EQ(answerSeen, "answer");
  EXPECT_EQ(otherSideSaw, "EOF");  // closed by the relay, not waiting for its own peer
  EXPECT_EQ(traffic.calls, 1);
  EXPECT_EQ(traffic.err, "EOF");
  EXPECT_EQ(traffic.readFlow, 9);
  EXPECT_EQ(traffic.writeFlow, 6);
  if (!GetParam().detached) {
    EXPECT_FALSE(pair.client.IsOpen());
    EXPECT_FALSE(pair.upstream.IsOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayCloseOrder,
                         ::testing::Values(CloseOrderCase{"client_closes_first", true, false},
                                           CloseOrderCase{"upstream_closes_first", false, false},
                                           CloseOrderCase{"detached_client_closes_first", true, true},
                                           CloseOrderCase{"detached_upstream_closes_first", false, true}),
                         [](const auto& test) { return test.param.name; });

TEST(Relay, BodyLargerThanOneBufferArrivesIntact) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  RelayedPair pair = MakeRelayedPair(io, acceptor);
  std::string body(5000, '\0');
  std::mt19937 random(5000);
  for (char& c : body) c = static_cast<char>(random());
  Traffic traffic;
  std::string arrived;

  CoroutineRunner runner(io);
  runner.Spawn(ioBind(pair.upstream, pair.client, Record(traffic), true));
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await pair.clientPeer.WriteAll(net::Octets(body));
    arrived = co_await ReadText(pair.upstreamPeer, body.size());
    pair.clientPeer.Close();
  });
  runner.RunAll();

  EXPECT_TRUE(arrived == body);
  EXPECT_EQ(traffic.readFlow, 5000);
}

TEST(Relay, OctetsPutBackOnTheClientGoBeforeWhatItsSocketHolds) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  RelayedPair pair = MakeRelayedPair(io, acceptor);
  // More than one relay buffer holds, so that the direction fills from them twice.
  const std::string early = std::string(3000, 'e') + " ";
  pair.client.Unread(net::Octets(early));
  Traffic traffic;
  std::string arrived;

  CoroutineRunner runner(io);
  runner.Spawn(ioBind(pair.upstream, pair.client, Record(traffic), true));
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await pair.clientPeer.WriteAll(net::Octets("late"));
    arrived = co_await ReadText(pair.upstreamPeer, early.size() + 4);
    pair.clientPeer.Close();
  });
  runner.RunAll();

  EXPECT_TRUE(arrived == early + "late") << arrived.substr(arrived.size() > 8 ? arrived.size() - 8 : 0);
  EXPECT_EQ(traffic.readFlow, static_cast<std::int64_t>(early.size()) + 4);
}

TEST(Relay, UpstreamOctetsWaitingBeforeTheRelayStartsStillArrive) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  RelayedPair pair = MakeRelayedPair(io, acceptor);
  // A server that speaks first: its greeting is in the upstream socket before the relay waits.
  ASSERT_EQ(::send(pair.upstreamPeer.Socket().native_handle(), "banner", 6, MSG_NOSIGNAL), 6);
  Traffic traffic;
  std::string arrived;

  CoroutineRunner runner(io);
  runner.Spawn(ioBind(pair.upstream, pair.client, Record(traffic), true));
  runner.Spawn([&]() -> asio::awaitable<void> {
    arrived = co_await ReadText(pair.clientPeer, 6);
    pair.clientPeer.Close();
  });
  runner.RunAll();

  EXPECT_EQ(arrived, "banner");
  EXPECT_EQ(traffic.writeFlow, 6);
}

TEST(Relay, CopyReportsTheWriteErrorAndTheOctetsCopiedBeforeIt) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  auto [sourcePeer, source] = ConnectedPair(io, acceptor);
  auto [destination, destinationPeer] = ConnectedPair(io, acceptor);
  destination.Close();
  CopyResult result;

  CoroutineRunner runner(io);
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await sourcePeer.WriteAll(net::Octets("abc"));
    result = co_await ioCopy(destination, source);
  });
  runner.RunAll();

  EXPECT_TRUE(result.err);
  EXPECT_NE(result.err.Text(), "EOF");
  EXPECT_EQ(result.copied, 0);
}

TEST(CloseConn, NoConnectionIsNothingAndAConnectionEndsClosed) {
  CloseConn(nullptr);
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  auto [near, far] = ConnectedPair(io, acceptor);
  CloseConn(&near);
  CloseConn(&near);
  EXPECT_FALSE(near.IsOpen());
}

void RaiseOpenFileLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// 6000 copies at once, all carrying a request before any answer: pipes and buffers are lent only
// while octets move, so afterwards none is lent and the pools keep no more than their limits.
TEST(Relay, ThreeThousandSimultaneousRelaysLeaveNothingLent) {
  constexpr int kRelays = 3000;
  RaiseOpenFileLimit();
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  std::vector<RelayedPair> pairs;
  pairs.reserve(kRelays);
  for (int i = 0; i < kRelays; ++i) pairs.push_back(MakeRelayedPair(io, acceptor));

  std::vector<Traffic> traffic(kRelays);
  int arrived = 0;
  int answered = 0;
  // Nobody answers before every relay has carried its request, so all are busy at once.
  asio::steady_timer allArrived(io, asio::steady_timer::time_point::max());

  CoroutineRunner runner(io);
  for (int i = 0; i < kRelays; ++i) {
    RelayedPair& pair = pairs[static_cast<std::size_t>(i)];
    runner.Spawn(ioBind(pair.upstream, pair.client, Record(traffic[static_cast<std::size_t>(i)]), true));
    runner.Spawn([&, i]() -> asio::awaitable<void> {
      const std::string request = "request-" + std::to_string(100000 + i);
      (void)co_await pair.clientPeer.WriteAll(net::Octets(request));
      if (co_await ReadText(pair.upstreamPeer, request.size()) != request) co_return;
      if (++arrived == kRelays) {
        allArrived.cancel();
      } else {
        std::error_code ignored;
        co_await allArrived.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      }
      (void)co_await pair.upstreamPeer.WriteAll(net::Octets("answer"));
      if (co_await ReadText(pair.clientPeer, 6) == "answer") ++answered;
      pair.clientPeer.Close();
    });
  }
  runner.RunAll();

  EXPECT_EQ(arrived, kRelays);
  EXPECT_EQ(answered, kRelays);
  for (const Traffic& t : traffic) {
    ASSERT_EQ(t.calls, 1);
    ASSERT_EQ(t.readFlow, 14);
    ASSERT_EQ(t.writeFlow, 6);
  }
  EXPECT_EQ(PipePool::Shared().LentCount(), 0u);
  EXPECT_LE(PipePool::Shared().IdleCount(), kPipePoolMaxIdle);
  EXPECT_LE(LeakyBuf::Shared().IdleCount(), kLeakyBufMaxIdle);
}

}  // namespace
}  // namespace qor::io
