// The upstream's HTTP side over loopback: CONNECT and absolute-URI requests.

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace provsim {
namespace {

using test::BasicAuthorization;
using test::TcpClient;

constexpr char kPassword[] = "demo-pass-2024";

class UpstreamHttp : public test::SimulatorTest {};

nlohmann::json EchoOver(TcpClient& client) {
  client.Send("GET / HTTP/1.1\r\nHost: ip.sim\r\n\r\n");
  const std::string answer = client.ReadHttpAnswer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  return nlohmann::json::parse(TcpClient::BodyOf(answer));
}

TEST_F(UpstreamHttp, ConnectToTheEchoHostReportsTheTargeting) {
  for (const char* target : {"ip.sim:80", "ip.sim:443"}) {
    TcpClient client(Upstream());
    client.Send(std::string("CONNECT ") + target + " HTTP/1.1\r\n" +
                BasicAuthorization("demo-zone-qor-rg-DE-st-Bayern-city-München-sn-ab12cd34-ts-10", kPassword) +
                "\r\n");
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
  const std::string request = "CONNECT ip.sim:80 HTTP/1.1\r\n" + BasicAuthorization("demo-zone-qor", kPassword) + "\r\n";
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
  const auto logins = AdminLogins();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0]["result"], GetParam().result);
  EXPECT_EQ(logins[0]["exit_ip"], "");
}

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
  for (const std::string request : {"CONNECT ip.sim HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\n\r\n",
                                    "GET https://ip.sim/ HTTP/1.1\r\n\r\n", "NONSENSE\r\n\r\n"}) {
    TcpClient client(Upstream());
    client.Send(request);
    const std::string answer = client.ReadHttpAnswer();
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << request;
  }
}

}  // namespace
}  // namespace provsim
