// Client → proxy port → upstream (the provider simulator, or a stand-in) → loopback target.

#include <gtest/gtest.h>

#include <string>

#include "protocol/sni/sni.h"
#include "socks5_client.h"
#include "tunnel_fixture.h"

namespace qor::tunnel_test {
namespace {

using qor::Proxy::ItemConfig;

constexpr std::size_t kLargeTransfer = 4 * 1024 * 1024;
const std::string kBadGateway =
    "HTTP/1.1 502 Bad Gateway \nContent-Type: text/plain; charset=utf-8\nProxy-Authenticate: Basic "
    "realm=\"proxy\"\n\nerrorMsg: connect to proxy error";
const std::string kEstablished = "HTTP/1.1 200 Connection Established\r\n\r\n";

enum class Client { Socks5NoAuth, Socks5UserPass, HttpConnect };

// Asks the proxy port for a tunnel to 127.0.0.1:targetPort.
bool OpenTunnel(TestSocket& socket, Client client, int targetPort) {
  switch (client) {
    case Client::Socks5NoAuth:
      return Socks5Connect(socket, "127.0.0.1", targetPort);
    case Client::Socks5UserPass:
      return Socks5Connect(socket, "127.0.0.1", targetPort, Credentials{"demo", "demo-pass-2024"});
    case Client::HttpConnect:
      return HttpConnect(socket, "127.0.0.1:" + std::to_string(targetPort));
  }
  return false;
}

struct TunnelCase {
  std::string name;
  Client client;
  std::string upstreamType;
};

class TunnelThroughSimulator : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(TunnelThroughSimulator, CarriesLargeDataBothWaysByteExact) {
  const TunnelCase& c = GetParam();
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  Sim().ClearLogins();
  ItemConfig item = DemoItem();
  if (c.client == Client::Socks5UserPass) {
    // Only the client's own credentials get through the upstream.
    item.Username = "nobody";
    item.Password = "wrong";
  }
  const int port = OpenPort(SharedProxy(c.upstreamType), item);
  ASSERT_NE(port, 0);

  TestSocket client = TestSocket::Connect(port, std::chrono::seconds(60));
  ASSERT_TRUE(OpenTunnel(client, c.client, EchoTarget().port()));
  const std::string payload = RandomOctets(kLargeTransfer, 7);
  EXPECT_TRUE(client.Exchange(payload) == payload);
  client.Close();

  const nlohmann::json logins = Sim().Logins();
  ASSERT_EQ(logins.size(), 1u) << logins.dump();
  EXPECT_EQ(logins[0]["username"], "demo-zone-qor-rg-US");
  EXPECT_EQ(logins[0]["target"], "127.0.0.1:" + std::to_string(EchoTarget().port()));
  EXPECT_EQ(logins[0]["protocol"], c.upstreamType == "http" ? "http" : "socks5");
  EXPECT_EQ(logins[0]["result"], "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, TunnelThroughSimulator,
                         ::testing::Values(TunnelCase{"socks5_no_auth_http_upstream", Client::Socks5NoAuth, "http"},
                                           TunnelCase{"socks5_user_pass_http_upstream", Client::Socks5UserPass, "http"},
                                           TunnelCase{"http_connect_http_upstream", Client::HttpConnect, "http"},
                                           TunnelCase{"socks5_no_auth_socks_upstream", Client::Socks5NoAuth, "socks"},
                                           TunnelCase{"socks5_user_pass_socks_upstream", Client::Socks5UserPass,
                                                      "socks"},
                                           TunnelCase{"http_connect_socks_upstream", Client::HttpConnect, "socks"}),
                         [](const auto& test) { return test.param.name; });

TEST(TunnelEndToEnd, OctetsSentWithTheConnectHeadFollowItIntoTheTunnel) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  const int port = OpenPort(SharedProxy("http"), DemoItem());
  const std::string target = "127.0.0.1:" + std::to_string(EchoTarget().port());

  // A client that does not wait for the answer: its first tunnel octets share the head's segment.
  TestSocket client = TestSocket::Connect(port);
  ASSERT_TRUE(client.Send("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\nearly octets"));
  EXPECT_EQ(client.ReadExactly(kEstablished.size() + 12), kEstablished + "early octets");
  EXPECT_EQ(client.Exchange("later"), "later");
}

TEST(TunnelEndToEnd, AbsoluteUriGetReachesTheTargetThroughTheSimulator) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  Sim().ClearLogins();
  const int port = OpenPort(SharedProxy("http"), DemoItem());
  const std::string target = "127.0.0.1:" + std::to_string(HttpTarget().port());

  TestSocket client = TestSocket::Connect(port);
  client.Send("GET http://" + target + "/page?q=1 HTTP/1.1\r\nHost: " + target + "\r\nX-Client: kept\r\n\r\n");
  const std::string answer = client.ReadUntilClose();

  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_NE(answer.find("GET /page?q=1 HTTP/1.1\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("X-Client: kept\r\n"), std::string::npos) << answer;
  const nlohmann::json logins = Sim().Logins();
  ASSERT_EQ(logins.size(), 1u) << logins.dump();
  EXPECT_EQ(logins[0]["command"], "GET");
  EXPECT_EQ(logins[0]["username"], "demo-zone-qor-rg-US");
}

TEST(TunnelEndToEnd, AbsoluteUriGetUpstreamSeesRequestLineAuthorizationThenTheClientHeaders) {
  Mailbox<std::string> heads;
  LoopbackServer upstream([&](TestSocket& connection) {
    heads.Put(connection.ReadUntil("\r\n\r\n"));
    connection.Send("HTTP/1.1 204 No Content\r\n\r\n");
  });
  ItemConfig item = DemoItem();
  item.Username = "user";
  item.Password = "pass";
  item.ProxyUrl = upstream.address();
  const int port = OpenPort(SharedProxy("http"), item);

  TestSocket client = TestSocket::Connect(port);
  client.Send("GET http://t.example/a HTTP/1.1\r\nHost: t.example\r\nUser-Agent: test\r\n\r\n");

  EXPECT_EQ(heads.Take(),
            std::optional<std::string>(
                "GET http://t.example/a HTTP/1.1\r\n"
                "Proxy-Authorization: Basic dXNlci16b25lLXFvci1yZy1VUzpwYXNz\r\n"  // user-zone-qor-rg-US:pass
                "Host: t.example\r\nUser-Agent: test\r\n\r\n"));
  EXPECT_EQ(client.ReadUntilClose(), "HTTP/1.1 204 No Content\r\n\r\n");
}

// `openssl s_client` speaks TLS straight to the proxy port, as a program that was told the port
// is the server would.
ProgramRun OpenSslClientHello(int port, const std::string& serverName) {
  return RunProgram(
      {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-servername", serverName});
}

TEST(TunnelEndToEnd, RealClientHelloIsTunnelledToItsServerName) {
  Mailbox<std::string> heads;
  Mailbox<std::string> records;
  LoopbackServer upstream([&](TestSocket& connection) {
    heads.Put(connection.ReadUntil("\r\n\r\n"));
    connection.Send("HTTP/1.1 200 OK\r\n\r\n");
    const std::string header = connection.ReadExactly(5);
    const std::size_t length = header.size() == 5 ? (std::uint8_t(header[3]) << 8 | std::uint8_t(header[4])) : 0;
    records.Put(header + connection.ReadExactly(length));
  });
  ItemConfig item = DemoItem();
  item.Username = "user";
  item.Password = "pass";
  item.ProxyUrl = upstream.address();
  const int port = OpenPort(SharedProxy("http"), item);

  OpenSslClientHello(port, "qor.test");

  EXPECT_EQ(heads.Take(),
            std::optional<std::string>("CONNECT qor.test:443 HTTP/1.1\r\n"
                                       "Proxy-Authorization: Basic dXNlci16b25lLXFvci1yZy1VUzpwYXNz\r\n\r\n"));
  const std::optional<std::string> record = records.Take();
  ASSERT_TRUE(record.has_value());
  const auto octets = std::span(reinterpret_cast<const std::uint8_t*>(record->data()), record->size());
  const Result<std::string> name = sni::ServerNameFromBytes(octets);
  EXPECT_EQ(name.err.Text(), "");
  EXPECT_EQ(name.value, "qor.test");
}

TEST(TunnelEndToEnd, RealClientHelloReachesTheSimulatorAsConnect) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  Sim().ClearLogins();
  const int port = OpenPort(SharedProxy("http"), DemoItem());

  // The simulator's echo host then waits for an HTTP head that a TLS client never sends, so the
  // test watches for the login instead of waiting for the client to give up.
  test_support::ChildProcess client(
      {.args = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-servername", "ip.sim"},
       .out = test_support::Discard(),
       .err = test_support::Discard()});
  nlohmann::json logins = Sim().Logins();
  for (int attempt = 0; attempt < 200 && logins.empty(); ++attempt) {
    ::usleep(50'000);
    logins = Sim().Logins();
  }

  ASSERT_EQ(logins.size(), 1u) << logins.dump();
  EXPECT_EQ(logins[0]["command"], "CONNECT");
  EXPECT_EQ(logins[0]["target"], "ip.sim:443");
  EXPECT_EQ(logins[0]["username"], "demo-zone-qor-rg-US");
}

enum class Upstream { Unreachable, Silent, Refuses };

// A refusal with a body, and the upstream keeps its side open: the core ends the tunnel itself
// and passes none of it on.
constexpr std::string_view kRefusal =
    "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 13\r\n\r\nnot for you\r\n";

struct FailureCase {
  std::string name;
  Client client;
  Upstream upstream;
  std::string expected;  // everything the client receives after its handshake, until the close
};

class UpstreamFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UpstreamFailure, ClientIsToldInItsOwnStream) {
  const FailureCase& c = GetParam();
  LoopbackServer upstream([&c](TestSocket& connection) {
    connection.SetTimeout(std::chrono::seconds(20));
    if (c.upstream == Upstream::Refuses) {
      connection.ReadUntil("\r\n\r\n");
      connection.Send(kRefusal);
    }
    connection.ReadUntilClose();
  });
  ItemConfig item = DemoItem();
  item.ProxyUrl = c.upstream == Upstream::Unreachable ? "127.0.0.1:" + std::to_string(FreePort()) : upstream.address();
  const int port = OpenPort(SharedProxy("http", true), item);

  TestSocket client = TestSocket::Connect(port);
  if (c.client == Client::HttpConnect) {
    client.Send("CONNECT t.example:443 HTTP/1.1\r\n\r\n");
  } else {
    ASSERT_TRUE(Socks5Connect(client, "t.example", 443));
  }
  EXPECT_EQ(client.ReadUntilClose(), c.expected);
  EXPECT_TRUE(client.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpstreamFailure,
    ::testing::Values(
        FailureCase{"http_client_unreachable", Client::HttpConnect, Upstream::Unreachable, kBadGateway},
        FailureCase{"socks5_client_unreachable", Client::Socks5NoAuth, Upstream::Unreachable, kBadGateway},
        FailureCase{"http_client_never_answered", Client::HttpConnect, Upstream::Silent, kEstablished + kBadGateway},
        FailureCase{"socks5_client_never_answered", Client::Socks5NoAuth, Upstream::Silent, kBadGateway},
        FailureCase{"http_client_refused", Client::HttpConnect, Upstream::Refuses, kEstablished + kBadGateway},
        FailureCase{"socks5_client_refused", Client::Socks5NoAuth, Upstream::Refuses, kBadGateway}),
    [](const auto& test) { return test.param.name; });

// The simulator's echo host reports the exit IP and the session the connection was admitted with.
nlohmann::json EchoReport(int port) {
  TestSocket client = TestSocket::Connect(port);
  if (!Socks5Connect(client, "ip.sim", 80)) return {};
  client.Send("GET / HTTP/1.1\r\nHost: ip.sim\r\nConnection: close\r\n\r\n");
  const std::string answer = client.ReadUntilClose();
  const std::size_t body = answer.find("\r\n\r\n");
  return nlohmann::json::parse(body == std::string::npos ? "" : answer.substr(body + 4), nullptr, false);
}

TEST(TunnelSessions, StickyProxyKeepsItsExitUntilThePortsSessionChanges) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  ItemConfig item = DemoItem();
  item.SessionTime = 10;
  CommonTcp::Proxy& proxy = SharedProxy("http");
  const int port = OpenPort(proxy, item);

  const nlohmann::json first = EchoReport(port);
  const nlohmann::json second = EchoReport(port);
  ASSERT_TRUE(first.is_object() && second.is_object());
  EXPECT_EQ(first["session"].get<std::string>().size(), 8u);
  EXPECT_EQ(first["session_time"], 10);
  EXPECT_EQ(second["session"], first["session"]);
  EXPECT_EQ(second["ip"], first["ip"]);

  ASSERT_FALSE(proxy.GetProxyManager().ChangePort({port}));
  const nlohmann::json changed = EchoReport(port);
  ASSERT_TRUE(changed.is_object());
  EXPECT_EQ(changed["session"].get<std::string>().size(), 8u);
  EXPECT_NE(changed["session"], first["session"]);
}

TEST(TunnelSessions, RotatingProxyAsksForNoSession) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  Sim().ClearLogins();
  const int port = OpenPort(SharedProxy("socks"), DemoItem());

  const nlohmann::json report = EchoReport(port);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["session"], "");
  const nlohmann::json logins = Sim().Logins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["username"], "demo-zone-qor-rg-US");
}

}  // namespace
}  // namespace qor::tunnel_test
