// The upstream's HTTP side over loopback: CONNECT and absolute-URI requests.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sim_fixture.h"

namespace provsim {
namespace {

using test::BasicAuthorization;
using test::TcpClient;

// Drives the simulator's upstream port as a raw TCP client and checks its HTTP proxy behaviour:
// tunnels opened with CONNECT, requests forwarded from an absolute URI, refusals, and reuse of one
// connection. Requests are written out by hand, so split writes and broken framing can be
// expressed too. Targets are the built-in echo host, which answers JSON describing the login, or
// small loopback servers that record what reached them. The admin login records then show how
// requests were judged.
constexpr char kPassword[] = "demo-pass-2024";

class UpstreamHttp : public test::SimulatorTest {};

// Needs a connection whose tunnel to the echo host is already open, and can be called again on the
// same client. rfind at position 0 matches only a prefix.
nlohmann::json EchoOver(TcpClient& client) {
  client.Send("GET / HTTP/1.1\r\nHost: ip.sim\r\n\r\n");
  const std::string answer = client.ReadHttpAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  return nlohmann::json::parse(TcpClient::BodyOf(answer));
}

TEST_F(UpstreamHttp, ConnectToTheEchoHostReportsTheTargeting) {
  // Both ports speak plain HTTP inside the tunnel; 443 brings no TLS.
  for (const char* target : {"ip.sim:80", "ip.sim:443"}) {
    TcpClient client(Upstream());
    client.Send(std::string("CONNECT ") + target + " HTTP/1.1\r\n" +
                BasicAuthorization("demo-zone-qor-rg-DE-st-Bayern-city-München-sn-ab12cd34-ts-10", kPassword) + "\r\n");
    // The answer is a status line of 35 characters plus two CRLF pairs, 39 octets. Reading exactly
    // that many leaves the first octet from inside the tunnel for the next read.
    EXPECT_EQ(client.ReadExactly(39), "HTTP/1.1 200 Connection established\r\n\r\n");
    const auto echo = EchoOver(client);
    EXPECT_EQ(echo["account"], "demo");
    EXPECT_EQ(echo["zone"], "qor");
    EXPECT_EQ(echo["country"], "DE");
    EXPECT_EQ(echo["state"], "Bayern");
    EXPECT_EQ(echo["city"], "München");
    EXPECT_EQ(echo["session"], "ab12cd34");
    EXPECT_EQ(echo["session_time"], 10);
    // The same connection keeps its exit IP for further requests.
    EXPECT_EQ(EchoOver(client)["ip"], echo["ip"]);
  }
}

TEST_F(UpstreamHttp, ReadsAHeadThatArrivesInPieces) {
  TcpClient client(Upstream());
  const std::string request =
      "CONNECT ip.sim:80 HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor", kPassword) + "\r\n";
  for (const char octet : request) client.Send(std::string(1, octet));
  EXPECT_EQ(client.ReadExactly(39), "HTTP/1.1 200 Connection established\r\n\r\n");
  EXPECT_EQ(EchoOver(client)["zone"], "qor");
}

TEST_F(UpstreamHttp, AbsoluteUriRequestToTheEchoHost) {
  TcpClient client(Upstream());
  client.Send("GET http://ip.sim/ HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor-rg-US", kPassword) +
              "Host: ip.sim\r\n\r\n");
  const std::string answer = client.ReadHttpAnswer();
  const auto echo = nlohmann::json::parse(TcpClient::BodyOf(answer));
  EXPECT_EQ(echo["country"], "US");
  EXPECT_EQ(echo["session"], "");
}

// One credential failure, run against both request forms. A non-empty authorization has to end in
// its own CRLF, because the test adds only the blank line that ends the head.
struct Refusal {
  const char* name;
  std::string authorization;  // the whole header line, or nothing
  std::string result;         // as the admin record shows it
};

// Test names already say which case ran; print just that.
void PrintTo(const Refusal& test_case, std::ostream* out) { *out << test_case.name; }

class UpstreamHttpRefusal : public test::SimulatorTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpstreamHttpRefusal, AnswersProxyAuthenticationRequiredAndCloses) {
  for (const char* request_line : {"CONNECT ip.sim:443 HTTP/1.1\r\n", "GET http://ip.sim/ HTTP/1.1\r\n"}) {
    TcpClient client(Upstream());
    client.Send(request_line + GetParam().authorization + "\r\n");
    const std::string answer = client.ReadHttpAnswer();
    EXPECT_EQ(answer.rfind("HTTP/1.1 407 Proxy Authentication Required\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Proxy-Authenticate: Basic"), std::string::npos);
    EXPECT_TRUE(client.PeerClosed());
  }
  // The loop made two logins, CONNECT first, so entry 0 belongs to CONNECT. The size is asserted
  // before indexing, so a missing record ends the test here.
  const auto logins = AdminLogins();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0]["result"], GetParam().result);
  EXPECT_EQ(logins[0]["exit_ip"], "");
}

// A wrong password and an unknown account must give the same result text, while a name that can't
// be parsed keeps its own reason. GoogleTest needs the generated names to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Credentials, UpstreamHttpRefusal,
    ::testing::Values(Refusal{"WrongPassword", BasicAuthorization("demo-zone-qor", "wrong"), "wrong credentials"},
                      Refusal{"UnknownAccount", BasicAuthorization("nobody-zone-qor", kPassword), "wrong credentials"},
                      Refusal{"NameWithoutZone", BasicAuthorization("demo", kPassword),
                              "malformed user name: user name has no zone"},
                      Refusal{"EmptyCredentials", "Proxy-Authorization: Basic \r\n", "no credentials"},
                      Refusal{"NoHeader", "", "no credentials"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(UpstreamHttp, ConnectReachesALoopbackTargetAndRelays) {
  test::HeadRecorder target;
  TcpClient client(Upstream());
  client.Send("CONNECT " + target.Address() + " HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor", kPassword) +
              "\r\n");
  EXPECT_EQ(client.ReadExactly(39), "HTTP/1.1 200 Connection established\r\n\r\n");
  client.Send("GET /inside HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "recorded");
  EXPECT_EQ(target.Head(), "GET /inside HTTP/1.1\r\nHost: t\r\n\r\n");
}

TEST_F(UpstreamHttp, ForwardedRequestReachesTheTargetWithoutProxyFields) {
  test::HeadRecorder target;
  TcpClient client(Upstream());
  client.Send("GET http://" + target.Address() + "/page?q=1 HTTP/1.1\r\n" +
              BasicAuthorization("demo-zone-qor", kPassword) + "Host: t\r\nProxy-Connection: keep-alive\r\n\r\n");
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "recorded");
  // The absolute URI is cut to its path and query, both proxy fields are gone, and Host passes
  // through as the client wrote it, even though it differs from the address in the URI.
  EXPECT_EQ(target.Head(), "GET /page?q=1 HTTP/1.1\r\nHost: t\r\n\r\n");
}

TEST_F(UpstreamHttp, TargetsOutsideLoopbackAreNotDialled) {
  TcpClient client(Upstream());
  // 192.0.2.1 is a documentation address: refused before any connection attempt.
  client.Send("CONNECT 192.0.2.1:80 HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor", kPassword) + "\r\n");
  const std::string answer = client.ReadHttpAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << answer;
}

TEST_F(UpstreamHttp, MalformedRequestsGetBadRequest) {
  // None of these carries credentials, yet the answer is 400 and not 407, so a request is parsed
  // before its login is judged. In order: CONNECT without a port, a path with no host to forward
  // to, an https URI, and a line without the three parts.
  for (const std::string request : {"CONNECT ip.sim HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\n\r\n",
                                    "GET https://ip.sim/ HTTP/1.1\r\n\r\n", "NONSENSE\r\n\r\n"}) {
    TcpClient client(Upstream());
    client.Send(request);
    const std::string answer = client.ReadHttpAnswer();
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << request;
  }
}

// A keep-alive web server on loopback that records every request: method, path, body, and
// "+proxy-fields" when a proxy's own header field reached it.
class WebTarget {
 public:
  // The order matters: routes are registered first, the bind then yields the port, and only
  // afterwards does the thread start accepting. Address() is therefore valid as soon as the
  // constructor returns.
  WebTarget() {
    const auto record = [this](const httplib::Request& req, httplib::Response& res) {
      const bool proxy_fields = req.has_header("Proxy-Authorization") || req.has_header("Proxy-Connection");
      std::lock_guard lock(mutex_);
      // The space after the path is written even for an empty body, so a plain GET of /one is
      // recorded as "GET /one " with a trailing space.
      requests_.push_back(req.method + " " + req.path + " " + req.body + (proxy_fields ? " +proxy-fields" : ""));
      res.set_content("answer " + req.path, "text/plain");
    };
    server_.Get(".*", record);
    server_.Post(".*", record);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Connections queue from the bind on; the wait keeps stop() from coming before the accept loop.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind() return, which lets the join finish; destroying a thread that
  // is still joinable would terminate the process.
  ~WebTarget() {
    server_.stop();
    thread_.join();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Returns a copy made under the lock, because the server's own threads may append at the same
  // time.
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Builds a request with accepted credentials and both proxy fields. Lines in more_fields must
// bring their own CRLF, as the blank line follows directly, and body goes out as given, so the
// caller chooses its length or chunk framing.
std::string ForwardedRequest(const std::string& method, const std::string& url, const std::string& more_fields = "",
                             const std::string& body = "") {
  return method + " " + url + " HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor", kPassword) +
         "Host: t\r\nProxy-Connection: keep-alive\r\n" + more_fields + "\r\n" + body;
}

TEST_F(UpstreamHttp, EveryRequestOnAKeptAliveConnectionGoesToItsOwnTarget) {
  WebTarget a, b;
  TcpClient client(Upstream());
  client.Send(ForwardedRequest("GET", "http://" + a.Address() + "/one"));
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "answer /one");
  client.Send(ForwardedRequest("GET", "http://" + b.Address() + "/two"));
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "answer /two");
  client.Send(ForwardedRequest("POST", "http://" + a.Address() + "/three", "Content-Length: 5\r\n", "hello"));
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "answer /three");
  // The chunks carry 5 octets, "world", then 1 octet, "!", then the closing 0, so the target must
  // see the body "world!".
  client.Send(ForwardedRequest("POST", "http://" + b.Address() + "/four", "Transfer-Encoding: chunked\r\n",
                               "5\r\nworld\r\n1\r\n!\r\n0\r\n\r\n"));
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "answer /four");

  EXPECT_EQ(a.Requests(), (std::vector<std::string>{"GET /one ", "POST /three hello"}));
  EXPECT_EQ(b.Requests(), (std::vector<std::string>{"GET /two ", "POST /four world!"}));
  // The four requests leave one login record apiece, oldest first: entry 1 is the GET to b and
  // entry 3 the POST to b.
  const auto logins = AdminLogins();
  ASSERT_EQ(logins.size(), 4u);
  EXPECT_EQ(logins[1]["target"], b.Address());
  EXPECT_EQ(logins[3]["command"], "POST");
}

TEST_F(UpstreamHttp, ALaterRequestWithoutCredentialsIsRefused) {
  WebTarget target;
  TcpClient client(Upstream());
  client.Send(ForwardedRequest("GET", "http://" + target.Address() + "/first"));
  EXPECT_EQ(TcpClient::BodyOf(client.ReadHttpAnswer()), "answer /first");
  // An admitted first request doesn't vouch for later ones: the credentials must come again, and
  // the refusal also ends the connection.
  client.Send("GET http://" + target.Address() + "/second HTTP/1.1\r\nHost: t\r\n\r\n");
  const std::string answer = client.ReadHttpAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 407 Proxy Authentication Required\r\n", 0), 0u) << answer;
  EXPECT_TRUE(client.PeerClosed());
  EXPECT_EQ(target.Requests(), (std::vector<std::string>{"GET /first "}));
  EXPECT_EQ(AdminLogins().back()["result"], "no credentials");
}

TEST_F(UpstreamHttp, EachForwardedRequestToTheEchoHostIsAdmittedWithItsOwnName) {
  TcpClient client(Upstream());
  std::vector<std::string> countries;
  for (const char* name : {"demo-zone-qor-rg-US", "demo-zone-qor-rg-DE"}) {
    client.Send("GET http://ip.sim/ HTTP/1.1\r\n" + BasicAuthorization(name, kPassword) + "Host: ip.sim\r\n\r\n");
    countries.push_back(nlohmann::json::parse(TcpClient::BodyOf(client.ReadHttpAnswer()))["country"]);
  }
  EXPECT_EQ(countries, (std::vector<std::string>{"US", "DE"}));
}

// A POST whose body has no reliable end. fields holds whole header lines with their CRLF; body
// follows the blank line unchanged.
struct Unframable {
  const char* name;
  std::string fields;
  std::string body;
};

void PrintTo(const Unframable& test_case, std::ostream* out) { *out << test_case.name; }

class UpstreamHttpUnframable : public test::SimulatorTest, public ::testing::WithParamInterface<Unframable> {};

TEST_P(UpstreamHttpUnframable, GetsBadRequestAndNothingReachesTheTarget) {
  WebTarget target;
  TcpClient client(Upstream());
  // The credentials are good, so the 400 comes from the framing alone. The connection has to
  // close, because without a known body end the start of a next request couldn't be located.
  client.Send(ForwardedRequest("POST", "http://" + target.Address() + "/x", GetParam().fields, GetParam().body));
  const std::string answer = client.ReadHttpAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << answer;
  EXPECT_TRUE(client.PeerClosed());
  EXPECT_TRUE(target.Requests().empty());
}

// LengthNotANumber must be refused, not read as 3 by stopping at the x. ConflictingLengths sends
// four octets, which would fit its second length, and is still refused. BadChunkSize has a correct
// head and goes wrong only at zz in the body.
INSTANTIATE_TEST_SUITE_P(
    Framing, UpstreamHttpUnframable,
    ::testing::Values(Unframable{"LengthAndChunked", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n",
                                 "3\r\nabc\r\n0\r\n\r\n"},
                      Unframable{"OtherCoding", "Transfer-Encoding: gzip\r\n", "abc"},
                      Unframable{"LengthNotANumber", "Content-Length: 3x\r\n", "abc"},
                      Unframable{"ConflictingLengths", "Content-Length: 3\r\nContent-Length: 4\r\n", "abcd"},
                      Unframable{"BadChunkSize", "Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n0\r\n\r\n"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace provsim
