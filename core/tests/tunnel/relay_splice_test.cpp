// The relay's two copy paths: splice through pooled pipes, and pooled buffers where no pipe is
// lent. Either way every octet arrives in order, and nothing stays borrowed.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "asio_test_support.h"
#include "tunnel/io/pipe_pool.h"
#include "tunnel/io/relay.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"

namespace qor::io {
namespace {

using tunnel_test::ConnectedPair;
using tunnel_test::CoroutineRunner;
using tunnel_test::LoopbackAcceptor;

std::string RandomOctets(std::size_t n, unsigned seed) {
  std::string text(n, '\0');
  std::mt19937 random(seed);
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

asio::awaitable<std::string> ReadExactly(net::Conn& conn, std::size_t n) {
  std::string text(n, '\0');
  const std::error_code ec = co_await net::ReadFull(conn, {reinterpret_cast<std::uint8_t*>(text.data()), n});
  if (ec) text = "read failed: " + net::ErrorText(ec);
  co_return text;
}

// Two loopback connections on a test's own io_context and pipe pool: a copy reads `source`
// (written by `sourcePeer`) and writes `destination` (read by `destinationPeer`).
struct CopySetup {
  CopySetup(std::size_t poolMaxIdle, std::size_t poolMaxOpen) : pipes(poolMaxIdle, poolMaxOpen) {}

  PipePool pipes;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor = LoopbackAcceptor(io);
  std::pair<net::Conn, net::Conn> in = ConnectedPair(io, acceptor);
  std::pair<net::Conn, net::Conn> out = ConnectedPair(io, acceptor);
  net::Conn& sourcePeer = in.first;
  net::Conn& source = in.second;
  net::Conn& destination = out.first;
  net::Conn& destinationPeer = out.second;
};

struct CopyPathCase {
  std::string name;
  std::size_t poolMaxIdle;
  std::size_t poolMaxOpen;  // 0: the pool lends nothing, so every read goes through a buffer
  std::size_t octets;
};

class RelayCopyPath : public ::testing::TestWithParam<CopyPathCase> {};

// Both directions at once, as a relay runs them; each ends at its source's end of stream.
TEST_P(RelayCopyPath, BothDirectionsArriveIntactAndEveryPipeComesBack) {
  const CopyPathCase& param = GetParam();
  CopySetup setup(param.poolMaxIdle, param.poolMaxOpen);
  PipePool& pipes = setup.pipes;
  net::Conn& clientPeer = setup.sourcePeer;
  net::Conn& client = setup.source;
  net::Conn& upstream = setup.destination;
  net::Conn& upstreamPeer = setup.destinationPeer;
  const std::string request = RandomOctets(param.octets, 1);
  const std::string answer = RandomOctets(param.octets, 2);
  std::string requestSeen, answerSeen;
  CopyResult toUpstream, toClient;
  int readersDone = 0;

  CoroutineRunner runner(setup.io);
  runner.Spawn([&]() -> asio::awaitable<void> { toUpstream = co_await ioCopy(upstream, client, nullptr, pipes); });
  runner.Spawn([&]() -> asio::awaitable<void> { toClient = co_await ioCopy(client, upstream, nullptr, pipes); });
  runner.Spawn([&]() -> asio::awaitable<void> { (void)co_await clientPeer.WriteAll(net::Octets(request)); });
  runner.Spawn([&]() -> asio::awaitable<void> { (void)co_await upstreamPeer.WriteAll(net::Octets(answer)); });
  auto endBothWhenRead = [&] {
    if (++readersDone < 2) return;
    clientPeer.Close();
    upstreamPeer.Close();
  };
  runner.Spawn([&]() -> asio::awaitable<void> {
    requestSeen = co_await ReadExactly(upstreamPeer, request.size());
    endBothWhenRead();
  });
  runner.Spawn([&]() -> asio::awaitable<void> {
    answerSeen = co_await ReadExactly(clientPeer, answer.size());
    endBothWhenRead();
  });
  runner.RunAll();

  EXPECT_EQ(requestSeen.size(), request.size());
  EXPECT_TRUE(requestSeen == request);
  EXPECT_TRUE(answerSeen == answer);
  EXPECT_EQ(toUpstream.err.Text(), "EOF");
  EXPECT_EQ(toClient.err.Text(), "EOF");
  EXPECT_EQ(toUpstream.copied, static_cast<std::int64_t>(param.octets));
  EXPECT_EQ(toClient.copied, static_cast<std::int64_t>(param.octets));
  EXPECT_EQ(pipes.LentCount(), 0u);
  if (param.poolMaxOpen == 0) {
    EXPECT_EQ(pipes.IdleCount(), 0u);
  } else {
    EXPECT_GE(pipes.IdleCount(), 1u);  // the octets went through pipes, which came back empty
    EXPECT_LE(pipes.IdleCount(), param.poolMaxIdle);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayCopyPath,
                         ::testing::Values(CopyPathCase{"splice_5000_octets", 4, 8, 5000},
                                           CopyPathCase{"splice_6_mib", 4, 8, 6 << 20},
                                           CopyPathCase{"splice_one_idle_pipe_kept", 1, 8, 6 << 20},
                                           CopyPathCase{"buffer_fallback_5000_octets", 0, 0, 5000},
                                           CopyPathCase{"buffer_fallback_6_mib", 0, 0, 6 << 20}),
                         [](const auto& test) { return test.param.name; });

// A direction waiting for its source holds no pipe, however much it has moved before.
TEST(RelaySplice, AQuietDirectionHoldsNoPipe) {
  CopySetup s(4, 8);
  const std::string burst = RandomOctets(300000, 3);
  std::string seen;
  std::size_t lentWhileQuiet = 99;
  CopyResult result;

  CoroutineRunner runner(s.io);
  runner.Spawn([&]() -> asio::awaitable<void> { result = co_await ioCopy(s.destination, s.source, nullptr, s.pipes); });
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await s.sourcePeer.WriteAll(net::Octets(burst));
    seen = co_await ReadExactly(s.destinationPeer, burst.size());
    lentWhileQuiet = s.pipes.LentCount();
    s.sourcePeer.Close();
  });
  runner.RunAll();

  EXPECT_TRUE(seen == burst);
  EXPECT_EQ(lentWhileQuiet, 0u);
  EXPECT_EQ(result.err.Text(), "EOF");
  EXPECT_EQ(s.pipes.LentCount(), 0u);
}

// A destination that has gone away ends the copy with the write's error; the pipe that still
// held octets is closed rather than lent again.
TEST(RelaySplice, AFailedWriteEndsTheCopyAndDropsTheFilledPipe) {
  CopySetup s(4, 8);
  s.destinationPeer.Close();
  CopyResult result;

  CoroutineRunner runner(s.io);
  runner.Spawn([&]() -> asio::awaitable<void> {
    // Writes into a peer that is gone fail after the first few octets are taken.
    (void)co_await s.sourcePeer.WriteAll(net::Octets(RandomOctets(4 << 20, 4)));
  });
  runner.Spawn([&]() -> asio::awaitable<void> {
    result = co_await ioCopy(s.destination, s.source, nullptr, s.pipes);
    s.sourcePeer.Close();
  });
  runner.RunAll();

  EXPECT_TRUE(result.err);
  EXPECT_NE(result.err.Text(), "EOF");
  EXPECT_LT(result.copied, 4 << 20);
  EXPECT_EQ(s.pipes.LentCount(), 0u);
}

// The destination's peer resets the connection while a long stream is in flight, through pipes
// or through buffers: the copy ends with the write's error, having delivered what the peer read,
// and nothing stays lent.
class RelayResetMidStream : public ::testing::TestWithParam<CopyPathCase> {};

TEST_P(RelayResetMidStream, EndsTheCopyWithTheWriteError) {
  const CopyPathCase& param = GetParam();
  CopySetup s(param.poolMaxIdle, param.poolMaxOpen);
  const std::string stream = RandomOctets(param.octets, 5);
  constexpr std::size_t kReadBeforeReset = 200000;
  std::string seen;
  CopyResult result;

  CoroutineRunner runner(s.io);
  runner.Spawn([&]() -> asio::awaitable<void> { (void)co_await s.sourcePeer.WriteAll(net::Octets(stream)); });
  runner.Spawn([&]() -> asio::awaitable<void> {
    result = co_await ioCopy(s.destination, s.source, nullptr, s.pipes);
    s.sourcePeer.Close();
  });
  runner.Spawn([&]() -> asio::awaitable<void> {
    seen = co_await ReadExactly(s.destinationPeer, kReadBeforeReset);
    s.destinationPeer.Socket().set_option(asio::socket_base::linger(true, 0));
    s.destinationPeer.Close();
  });
  runner.RunAll();

  EXPECT_TRUE(seen == stream.substr(0, kReadBeforeReset));
  EXPECT_TRUE(result.err);
  EXPECT_NE(result.err.Text(), "EOF");
  EXPECT_GE(result.copied, static_cast<std::int64_t>(kReadBeforeReset));
  EXPECT_LT(result.copied, static_cast<std::int64_t>(stream.size()));
  EXPECT_EQ(s.pipes.LentCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayResetMidStream,
                         ::testing::Values(CopyPathCase{"splice", 4, 8, 8 << 20},
                                           CopyPathCase{"buffer_fallback", 0, 0, 8 << 20}),
                         [](const auto& test) { return test.param.name; });

TEST(PipePool, LendsAtMostMaxOpenAndKeepsAtMostMaxIdle) {
  PipePool pipes(1, 2);
  std::optional<Pipe> first = pipes.Get();
  std::optional<Pipe> second = pipes.Get();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(pipes.Get());  // two are open
  EXPECT_EQ(pipes.LentCount(), 2u);
  pipes.Put(*first, true);
  pipes.Put(*second, true);  // beyond the idle limit: closed
  EXPECT_EQ(pipes.IdleCount(), 1u);
  EXPECT_EQ(pipes.LentCount(), 0u);
  std::optional<Pipe> again = pipes.Get();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->readEnd, first->readEnd);
  pipes.Put(*again, false);  // may hold octets: closed, not kept
  EXPECT_EQ(pipes.IdleCount(), 0u);
  EXPECT_TRUE(pipes.Get());  // room again for a fresh one
}

}  // namespace
}  // namespace qor::io
