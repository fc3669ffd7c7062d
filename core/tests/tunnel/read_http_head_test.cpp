// Telling SOCKS5 from HTTP by the first octets, without taking anything past the head.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "asio_test_support.h"
#include "tunnel/read_http_head.h"

namespace qor::CommonTcp {
namespace {

using namespace std::chrono_literals;
using tunnel_test::ConnectedPair;
using tunnel_test::CoroutineRunner;
using tunnel_test::LoopbackAcceptor;

std::string Text(const std::vector<std::uint8_t>& octets) { return {octets.begin(), octets.end()}; }

struct HeadCase {
  std::string name;
  std::string sent;  // the client then closes its side
  HeadMode mode;
  std::string head;
  bool isHTTP;
  std::string rest;  // what stays on the connection for the next reader
  std::string err;
};

class ReadHttpHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(ReadHttpHead, TakesTheHeadAndLeavesTheRest) {
  const HeadCase& c = GetParam();
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  auto [peer, conn] = ConnectedPair(io, acceptor);
  Head head;
  std::string rest;

  CoroutineRunner runner(io);
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await peer.WriteAll(net::Octets(c.sent));
    peer.Close();
    head = co_await readHttpHead(conn, c.mode);
    if (head.err) co_return;  // a stream that has ended is not read again
    std::array<std::uint8_t, 256> buffer;
    for (;;) {
      const net::ReadResult read = co_await conn.ReadSome(buffer);
      if (read.n == 0) break;
      rest.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.n));
    }
  });
  runner.RunAll();

  EXPECT_EQ(Text(head.octets), c.head);
  EXPECT_EQ(head.isHTTP, c.isHTTP);
  EXPECT_EQ(rest, c.rest);
  EXPECT_EQ(head.err.Text(), c.err);
}

// A TLS handshake record: type 22, version 3.1, a 5-octet body.
const std::string kTlsRecord(
    "\x16\x03\x01\x00\x05"
    "hello",
    10);

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadHttpHead,
    ::testing::Values(
        HeadCase{"connect_crlf", "CONNECT h:443 HTTP/1.1\r\nHost: h\r\n\r\nTLS", HeadMode::EmptyLine,
                 "CONNECT h:443 HTTP/1.1\r\nHost: h\r\n\r\n", true, "TLS", ""},
        HeadCase{"get_lf_only", "GET / HTTP/1.1\nHost: h\n\nBODY", HeadMode::EmptyLine, "GET / HTTP/1.1\nHost: h\n\n",
                 true, "BODY", ""},
        HeadCase{"socks5_greeting", std::string("\x05\x01\x00", 3), HeadMode::EmptyLine, std::string("\x05\x01\x00", 3),
                 false, "", ""},
        HeadCase{"octet_5_inside_a_header", "GET / HTTP/1.1\r\nX: a\x05z\r\n\r\n", HeadMode::EmptyLine,
                 "GET / HTTP/1.1\r\nX: a\x05z\r\n\r\n", false, "", ""},
        HeadCase{"line_feed_first", "\nGET", HeadMode::EmptyLine, "\n", true, "GET", ""},
        HeadCase{"first_line_mode", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", HeadMode::FirstLine, "GET / HTTP/1.1\r", true,
                 "Host: h\r\n\r\n", ""},
        HeadCase{"tls_record", kTlsRecord + "\r\n\r\nmore", HeadMode::EmptyLine, kTlsRecord, true, "\r\n\r\nmore", ""},
        HeadCase{"tls_record_cut_short", kTlsRecord.substr(0, 7), HeadMode::EmptyLine, kTlsRecord.substr(0, 5), true,
                 "", "EOF"},
        HeadCase{"client_closes_inside_the_head", "GET / HT", HeadMode::EmptyLine, "GET / HT", true, "", "EOF"},
        HeadCase{"nothing_sent", "", HeadMode::EmptyLine, "", true, "", "EOF"}),
    [](const auto& test) { return test.param.name; });

TEST(ReadHttpHeadLimits, ClientThatNeverFinishesItsHeadMeetsTheDeadline) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  auto [peer, conn] = ConnectedPair(io, acceptor);
  Head head;

  CoroutineRunner runner(io);
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await peer.WriteAll(net::Octets("GET / HTTP/1.1\r\n"));
    conn.SetReadDeadline(net::Clock::now() + 50ms);
    head = co_await readHttpHead(conn, HeadMode::EmptyLine);
  });
  runner.RunAll();

  EXPECT_EQ(Text(head.octets), "GET / HTTP/1.1\r\n");
  EXPECT_EQ(head.err.Text(), "i/o timeout");
}

TEST(ReadHttpHeadLimits, OversizedHeadIsCutAndTheRestStaysForTheRelay) {
  asio::io_context io;
  auto acceptor = LoopbackAcceptor(io);
  auto [peer, conn] = ConnectedPair(io, acceptor);
  const std::string sent = "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeadSize, 'a') + "\r\n\r\n";
  Head head;
  std::string next;

  CoroutineRunner runner(io);
  runner.Spawn([&]() -> asio::awaitable<void> {
    (void)co_await peer.WriteAll(net::Octets(sent));
    head = co_await readHttpHead(conn, HeadMode::EmptyLine);
    std::array<std::uint8_t, 1> octet;
    const net::ReadResult read = co_await conn.ReadSome(octet);
    next.assign(octet.begin(), octet.begin() + static_cast<std::ptrdiff_t>(read.n));
  });
  runner.RunAll();

  EXPECT_EQ(head.octets.size(), kMaxHeadSize);
  EXPECT_TRUE(head.isHTTP);
  EXPECT_EQ(head.err.Text(), "head too large");
  EXPECT_EQ(next, "a");
}

}  // namespace
}  // namespace qor::CommonTcp
