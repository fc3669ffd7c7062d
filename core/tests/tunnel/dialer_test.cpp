// The upstream dialer against stand-in upstreams that record what they receive.

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "asio_test_support.h"
#include "test_servers.h"
#include "tunnel/tcp_proxy.h"

namespace qor::CommonTcp {
namespace {

using namespace std::chrono_literals;
using tunnel_test::FreePort;
using tunnel_test::LoopbackServer;
using tunnel_test::Mailbox;
using tunnel_test::TestSocket;

constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection Established\r\n\r\n";
// Ends in CRLF so that it can be placed in an expected head as a complete line.
constexpr std::string_view kUserPassBasic = "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n";  // user:pass

// Short limits so that dials which must time out end quickly. A silent upstream is given up after
// 200 ms.
TunnelSettings FastSettings() {
  TunnelSettings settings;
  settings.upstreamAnswerTimeout = 200ms;
  settings.socksTimeout = 1s;
  settings.connectTimeout = 2s;
  return settings;
}

// HeadBuf holds the head byte for byte as the client sent it, while Host is given separately, so a
// test can see which of the two the dialer used.
httputil::Request HttpRequest(std::string method, std::string host, std::string head) {
  httputil::Request request;
  request.Method = std::move(method);
  request.Host = std::move(host);
  request.HeadBuf.assign(head.begin(), head.end());
  return request;
}

// A SOCKS5 client has sent no HTTP, so Method and HeadBuf stay empty and the target is in Host
// alone.
httputil::Request Socks5Request(std::string host) {
  httputil::Request request;
  request.Host = std::move(host);
  return request;
}

// The default name and password are the pair encoded in kUserPassBasic.
zone::Auth UpstreamAuth(std::string url, std::string type, std::string name = "user", std::string password = "pass") {
  zone::Auth auth;
  auth.ProxyUrl = std::move(url);
  auth.ProxyServiceType = std::move(type);
  auth.ProxyName = std::move(name);
  auth.ProxyPassword = std::move(password);
  return auth;
}

// What one dial left behind. The cause says something only when err is not empty.
struct DialOutcome {
  std::string err;
  bool upstreamOpen = false;
  FailureCause cause = FailureCause::UpstreamUnreachable;
  std::string clientReceived;  // what the client had been sent when the dial ended
};

// Runs SelectHttpParentConn for a client connected over loopback.
DialOutcome Dial(const httputil::Request& request, const zone::Auth& auth) {
  Proxy proxy(FastSettings());
  asio::io_context io;
  auto acceptor = tunnel_test::LoopbackAcceptor(io);
  // Connecting before accepting works on a single thread, because the kernel completes a loopback
  // connection as soon as the acceptor listens.
  TestSocket clientPeer = TestSocket::Connect(acceptor.local_endpoint().port());
  asio::ip::tcp::socket accepted(io);
  acceptor.accept(accepted);
  net::Conn client(std::move(accepted));

  DialOutcome outcome;
  tunnel_test::CoroutineRunner runner(io);
  // The lambda captures by reference, which holds because RunAll returns only after the coroutine
  // has ended, while the locals above still exist. Whether the upstream is open has to be noted
  // inside, since the upstream object goes out of scope with the coroutine.
  runner.Spawn([&]() -> asio::awaitable<void> {
    PreparedUpstream upstream = co_await proxy.SelectHttpParentConn(request, client, auth);
    outcome.err = upstream.err.Text();
    outcome.cause = upstream.cause;
    outcome.upstreamOpen = upstream.value && upstream.value->IsOpen();
  });
  runner.RunAll();
  // Anything the dialer sent is already waiting in the socket by now. The limit is for the cases
  // where it sent nothing: the client connection is still open, so the read would otherwise not
  // end.
  clientPeer.SetTimeout(200ms);
  outcome.clientReceived = clientPeer.ReadSome(4096);
  return outcome;
}

// An HTTP upstream that records the request head, sends its answer, then records what follows.
struct HttpUpstream {
  explicit HttpUpstream(std::string answer)
      : server([this, answer = std::move(answer)](TestSocket& connection) {
          heads.Put(connection.ReadUntil("\r\n\r\n"));
          // An empty answer makes the handler leave right after the head, without putting anything
          // in the second mailbox.
          if (answer.empty()) return;
          connection.Send(answer);
          // Bounds the wait for further octets; if none come, an empty string is recorded.
          connection.SetTimeout(300ms);
          after.Put(connection.ReadSome(4096));
        }) {}
  Mailbox<std::string> heads;
  Mailbox<std::string> after;
  // Declared after the mailboxes its handler writes to, so they exist before it starts and are
  // destroyed after it.
  LoopbackServer server;
};

// An empty answer means the upstream replies nothing, and upstreamAfterAnswer is then not checked.
struct HttpDialCase {
  std::string name;
  httputil::Request request;
  std::string userName;
  std::string answer;
  std::string upstreamHead;
  std::string upstreamAfterAnswer;
  std::string clientReceived;
};

class DialHttpUpstream : public ::testing::TestWithParam<HttpDialCase> {};

TEST_P(DialHttpUpstream, SendsTheRightRequestAndAnswersTheClientAsDue) {
  const HttpDialCase& c = GetParam();
  HttpUpstream upstream(c.answer);
  const DialOutcome outcome = Dial(c.request, UpstreamAuth(upstream.server.address(), "http", c.userName));

  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.upstreamOpen);
  // The fallback text makes a head that never came look different from an empty one.
  EXPECT_EQ(upstream.heads.Take().value_or("<nothing>"), c.upstreamHead);
  if (!c.answer.empty()) {
    EXPECT_EQ(upstream.after.Take().value_or("<nothing>"), c.upstreamAfterAnswer);
  }
  EXPECT_EQ(outcome.clientReceived, c.clientReceived);
}

const std::string kClientHello(
    "\x16\x03\x01\x00\x04"
    "\x01\x00\x00\x00",
    9);

INSTANTIATE_TEST_SUITE_P(
    Cases, DialHttpUpstream,
    ::testing::Values(
        HttpDialCase{
            "absolute_uri_get",
            HttpRequest("GET", "t.example:80", "GET http://t.example/a HTTP/1.1\r\nHost: t.example\r\nX-A: 1\r\n\r\n"),
            "user", "",
            "GET http://t.example/a HTTP/1.1\r\n" + std::string(kUserPassBasic) + "Host: t.example\r\nX-A: 1\r\n\r\n",
            "", ""},
        HttpDialCase{
            "connect_answered_locally_first",
            HttpRequest("CONNECT", "t.example:443", "CONNECT t.example:443 HTTP/1.1\r\nHost: t.example\r\n\r\n"),
            "user", "HTTP/1.1 200 OK\r\n\r\n",
            "CONNECT t.example:443 HTTP/1.1\r\n" + std::string(kUserPassBasic) + "\r\n", "", std::string(kEstablished)},
        HttpDialCase{"empty_name_sends_an_empty_authorization",
                     HttpRequest("CONNECT", "t.example:443", "CONNECT t.example:443 HTTP/1.1\r\n\r\n"), "",
                     "HTTP/1.1 200 OK\r\n\r\n", "CONNECT t.example:443 HTTP/1.1\r\nProxy-Authorization: Basic \r\n\r\n",
                     "", std::string(kEstablished)},
        HttpDialCase{"socks5_client_gets_nothing_here", Socks5Request("10.1.2.3:22"), "user", "HTTP/1.1 200 OK\r\n\r\n",
                     "CONNECT 10.1.2.3:22 HTTP/1.1\r\n" + std::string(kUserPassBasic) + "\r\n", "", ""},
        HttpDialCase{"tunnel_octets_after_the_answer_reach_the_client", Socks5Request("10.1.2.3:22"), "user",
                     "HTTP/1.1 200 OK\r\n\r\nSSH-2.0-banner\r\n",
                     "CONNECT 10.1.2.3:22 HTTP/1.1\r\n" + std::string(kUserPassBasic) + "\r\n", "",
                     "SSH-2.0-banner\r\n"},
        HttpDialCase{"bare_client_hello_is_tunnelled_without_local_answer",
                     [] {
                       httputil::Request request = HttpRequest("SNI", "t.example:443", kClientHello);
                       request.IsSNI = true;
                       return request;
                     }(),
                     "user", "HTTP/1.1 200 OK\r\n\r\n",
                     "CONNECT t.example:443 HTTP/1.1\r\n" + std::string(kUserPassBasic) + "\r\n", kClientHello, ""}),
    [](const auto& test) { return test.param.name; });

TEST(DialFailures, UnreachableUpstream) {
  // Nothing listens on this port, so the connection is refused at once and no timeout is involved.
  const std::string address = "127.0.0.1:" + std::to_string(FreePort());
  const DialOutcome outcome = Dial(HttpRequest("CONNECT", "t.example:443", "CONNECT t.example:443 HTTP/1.1\r\n\r\n"),
                                   UpstreamAuth(address, "http"));
  EXPECT_EQ(outcome.err, "connect to " + address + " , err:Connection refused");
  EXPECT_EQ(outcome.cause, FailureCause::UpstreamUnreachable);
  EXPECT_EQ(outcome.clientReceived, "");  // the local 200 follows a successful connect only
}

TEST(DialFailures, RefusalEndsTheTunnelAndIsNotPassedOn) {
  // A refusal with a body, one in HTTP/1.0, and an answer that is not HTTP at all.
  for (const std::string answer : {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\nbody of the refusal",
                                   "HTTP/1.0 502 Bad Gateway\r\n\r\n", "SSH-2.0-x\r\n\r\n"}) {
    SCOPED_TRACE(answer);
    HttpUpstream upstream(answer);
    const DialOutcome outcome = Dial(HttpRequest("CONNECT", "t.example:443", "CONNECT t.example:443 HTTP/1.1\r\n\r\n"),
                                     UpstreamAuth(upstream.server.address(), "http", "user"));
    const std::string statusLine = answer.substr(0, answer.find("\r\n"));
    // "HTTP/1.1 " is nine characters long, so the first case leaves "407 Proxy Authentication
    // Required". A line that does not start with HTTP/ is reported whole, after "bad answer: ".
    const std::string refusal = statusLine.starts_with("HTTP/") ? statusLine.substr(9) : "bad answer: " + statusLine;
    EXPECT_EQ(outcome.err, "upstream " + upstream.server.address() + " refused: " + refusal);
    EXPECT_EQ(outcome.cause, FailureCause::UpstreamRefused);
    EXPECT_FALSE(outcome.upstreamOpen);
    EXPECT_EQ(outcome.clientReceived, kEstablished);  // answered before the upstream, and nothing after
  }
}

TEST(DialFailures, UpstreamThatNeverAnswersTimesOutAndIsClosed) {
  Mailbox<bool> closedByDialer;
  // Reads the request and then stays silent until the other side hangs up, so the mailbox tells
  // whether the dialer closed the connection after its timeout.
  LoopbackServer silent([&](TestSocket& connection) {
    connection.ReadUntil("\r\n\r\n");
    connection.ReadUntilClose();
    closedByDialer.Put(connection.ended());
  });
  const DialOutcome outcome = Dial(Socks5Request("t.example:443"), UpstreamAuth(silent.address(), "http"));
  EXPECT_EQ(outcome.err, "read reply from " + silent.address() + " , err:i/o timeout");
  EXPECT_EQ(outcome.cause, FailureCause::UpstreamTimeout);
  EXPECT_FALSE(outcome.upstreamOpen);
  // Take gives an optional, so a close that was never seen fails here just as a false one does.
  EXPECT_EQ(closedByDialer.Take(), std::optional<bool>(true));
}

TEST(DialFailures, UpstreamThatClosesBeforeAnswering) {
  // The handler returns once it has the head, and the connection ends without a reply.
  LoopbackServer closing([](TestSocket& connection) { connection.ReadUntil("\r\n\r\n"); });
  const DialOutcome outcome = Dial(Socks5Request("t.example:443"), UpstreamAuth(closing.address(), "http"));
  EXPECT_EQ(outcome.err, "read reply from " + closing.address() + " , err:EOF");
  // A close before the answer counts as a refusal, unlike silence, which counts as a timeout.
  EXPECT_EQ(outcome.cause, FailureCause::UpstreamRefused);
}

TEST(DialOtherTypes, UnknownTypeGivesTheBareConnection) {
  Mailbox<std::string> received;
  LoopbackServer raw([&](TestSocket& connection) {
    connection.SetTimeout(300ms);
    received.Put(connection.ReadSome(4096));
  });
  const DialOutcome outcome =
      Dial(HttpRequest("GET", "t:80", "GET http://t/ HTTP/1.1\r\n\r\n"), UpstreamAuth(raw.address(), "tcp"));
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.upstreamOpen);
  EXPECT_EQ(received.Take(), std::optional<std::string>(""));
}

// A SOCKS5 upstream: user/password, CONNECT; records each message and what follows.
struct Socks5Upstream {
  // Takes one read per message, which works because the client has to wait for each reply before
  // it sends the next. The messages queue up in one mailbox, and the tests take them out in the
  // same order.
  explicit Socks5Upstream(std::string methodAnswer)
      : server([this, methodAnswer = std::move(methodAnswer)](TestSocket& connection) {
          messages.Put(connection.ReadSome(512));
          connection.Send(methodAnswer);
          // Any other method answer ends the exchange here, which gives the tests a refused
          // handshake.
          if (methodAnswer != std::string("\x05\x02", 2)) return;
          messages.Put(connection.ReadSome(512));
          connection.Send(std::string("\x01\x00", 2));
          messages.Put(connection.ReadSome(512));
          connection.Send(std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
          // After the handshake the upstream listens briefly for what the dialer forwards, and
          // records an empty string if there is nothing.
          connection.SetTimeout(300ms);
          messages.Put(connection.ReadSome(4096));
        }) {}
  Mailbox<std::string> messages;
  LoopbackServer server;
};

TEST(DialSocksUpstream, HttpClientHeadReachesTheTargetUnchanged) {
  Socks5Upstream upstream(std::string("\x05\x02", 2));
  const std::string head = "GET http://t.example/a HTTP/1.1\r\nHost: t.example\r\n\r\n";
  const DialOutcome outcome =
      Dial(HttpRequest("GET", "t.example:80", head), UpstreamAuth(upstream.server.address(), "socks"));

  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(upstream.messages.Take(), std::optional<std::string>(std::string("\x05\x02\x00\x02", 4)));
  EXPECT_EQ(upstream.messages.Take(), std::optional<std::string>(std::string("\x01\x04user\x04pass", 11)));
  EXPECT_EQ(upstream.messages.Take(),
            std::optional<std::string>(std::string("\x05\x01\x00\x03\x09t.example\x00\x50", 16)));
  EXPECT_EQ(upstream.messages.Take(), std::optional<std::string>(head));
  EXPECT_EQ(outcome.clientReceived, "");
}

TEST(DialSocksUpstream, ConnectClientIsAnsweredAfterTheHandshake) {
  Socks5Upstream upstream(std::string("\x05\x02", 2));
  const DialOutcome outcome = Dial(HttpRequest("CONNECT", "t.example:443", "CONNECT t.example:443 HTTP/1.1\r\n\r\n"),
                                   UpstreamAuth(upstream.server.address(), "socks"));
  EXPECT_EQ(outcome.err, "");
  // This upstream sends no HTTP, so the 200 can only come from the dialer.
  EXPECT_EQ(outcome.clientReceived, kEstablished);
}

TEST(DialSocksUpstream, RefusedHandshakeIsPrintedAndReturned) {
  // Replies that none of the offered methods is acceptable, so no credentials are exchanged.
  Socks5Upstream upstream(std::string("\x05\xFF", 2));
  ::testing::internal::CaptureStdout();
  const DialOutcome outcome = Dial(Socks5Request("t.example:443"), UpstreamAuth(upstream.server.address(), "socks"));
  // Flushed before the capture ends, or buffered text could be missed.
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_NE(outcome.err, "");
  EXPECT_EQ(outcome.cause, FailureCause::UpstreamRefused);
  EXPECT_FALSE(outcome.upstreamOpen);
  // The printed line carries the same text that the caller gets in err.
  EXPECT_EQ(printed, "【socks5握手失败】 " + outcome.err + " \n");
}

}  // namespace
}  // namespace qor::CommonTcp
