// Plain-HTTP requests on a kept-alive client connection: each goes upstream on its own, framed
// exactly, with the account's credentials in place of the client's proxy fields.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tunnel_fixture.h"
#include "web_server.h"

namespace qor::tunnel_test {
namespace {

// user-zone-qor-rg-US:pass
constexpr std::string_view kAccountAuthorization = "Proxy-Authorization: Basic dXNlci16b25lLXFvci1yZy1VUzpwYXNz\r\n";

struct Step {
  std::string client;    // what the client sends
  std::string upstream;  // what the upstream must receive for it
  std::string answer;    // the upstream's answer, which the client must receive unchanged
};

TEST(HttpRequests, EveryRequestGoesUpWithTheAccountsCredentialsAndItsBodyExactly) {
  const std::string auth(kAccountAuthorization);
  const std::vector<Step> steps = {
      {"GET http://a.example/1 HTTP/1.1\r\nHost: a.example\r\nProxy-Authorization: Basic Y2xpZW50OnB3\r\n"
       "proxy-connection: keep-alive\r\n\r\n",
       "GET http://a.example/1 HTTP/1.1\r\n" + auth + "Host: a.example\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst"},
      {"POST http://b.example/2 HTTP/1.1\r\nHost: b.example\r\nContent-Length: 4\r\n\r\nbody",
       "POST http://b.example/2 HTTP/1.1\r\n" + auth + "Host: b.example\r\nContent-Length: 4\r\n\r\nbody",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nTrailer: x\r\n\r\n"},
      {"POST http://a.example/3 HTTP/1.1\r\nHost: a.example\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nwiki\r\n0\r\n\r\n",
       "POST http://a.example/3 HTTP/1.1\r\n" + auth +
           "Host: a.example\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nwiki\r\n0\r\n\r\n",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n"},
      {"HEAD http://a.example/4 HTTP/1.1\r\nHost: a.example\r\n\r\n",
       "HEAD http://a.example/4 HTTP/1.1\r\n" + auth + "Host: a.example\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"},
      {"GET http://c.example/5 HTTP/1.1\r\nHost: c.example\r\n\r\n",
       "GET http://c.example/5 HTTP/1.1\r\n" + auth + "Host: c.example\r\n\r\n",
       "HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n"},
  };
  Mailbox<std::string> received;
  std::atomic<int> connections{0};
  LoopbackServer upstream([&](TestSocket& connection) {
    ++connections;
    for (const Step& step : steps) {
      received.Put(connection.ReadExactly(step.upstream.size()));
      connection.Send(step.answer);
    }
  });
  qor::Proxy::ItemConfig item = DemoItem();
  item.Username = "user";
  item.Password = "pass";
  item.ProxyUrl = upstream.address();
  TestSocket client = TestSocket::Connect(OpenPort(SharedProxy("http"), item));

  for (const Step& step : steps) {
    ASSERT_TRUE(client.Send(step.client));
    EXPECT_EQ(received.Take().value_or("<nothing>"), step.upstream);
    EXPECT_EQ(client.ReadExactly(step.answer.size()), step.answer);
  }
  EXPECT_EQ(connections, 1);  // the upstream proxy routes each request; one connection carries them all
}

class HttpRequestsThroughSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
    Sim().ClearLogins();
  }
};

TEST_F(HttpRequestsThroughSimulator, SocksUpstreamOpensATunnelPerTargetAndAddsNoCredentialLine) {
  WebServer first, second;
  first.Start();
  second.Start();
  const int port = OpenPort(SharedProxy("socks"), DemoItem());
  TestSocket client = TestSocket::Connect(port);
  for (const WebServer* web : {&first, &first, &second, &first}) {
    ASSERT_TRUE(client.Send("GET " + web->Url("/x") + " HTTP/1.1\r\nHost: " + web->Address() +
                            "\r\nProxy-Authorization: Basic Y2xpZW50OnB3\r\n\r\n"));
    // The target gets the request in the absolute form the client sent it in.
    const std::string body = "answer " + web->Url("/x");
    const std::string head = client.ReadUntil("\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << head;
    EXPECT_EQ(client.ReadExactly(body.size()), body);
  }
  EXPECT_EQ(first.Requests().size(), 3u);
  EXPECT_EQ(second.Requests().size(), 1u);
  for (const WebServer* web : {&first, &second}) {
    for (const WebRequest& request : web->Requests()) EXPECT_FALSE(request.proxyFields);
  }
  // first, second, first again: three tunnels, each admitted with the account in the handshake.
  std::vector<std::string> targets;
  for (const auto& login : Sim().Logins()) {
    EXPECT_EQ(login["protocol"], "socks5");
    EXPECT_EQ(login["result"], "ok");
    targets.push_back(login["target"]);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{first.Address(), second.Address(), first.Address()}));
}

struct Unframable {
  std::string name;
  std::string request;      // its head and what follows
  std::string answerStart;  // the proxy's error answer
};

class UnframableRequest : public HttpRequestsThroughSimulator, public ::testing::WithParamInterface<Unframable> {};

TEST_P(UnframableRequest, EndsTheConnectionWithAnErrorAnswerAndNothingGoesUpstream) {
  WebServer web;
  web.Start();
  std::string bad = GetParam().request;
  bad.replace(bad.find("{url}"), 5, web.Url("/bad"));
  const int port = OpenPort(SharedProxy("http"), DemoItem());
  {  // as the first request of a connection
    TestSocket client = TestSocket::Connect(port);
    ASSERT_TRUE(client.Send(bad));
    const std::string answer = client.ReadUntilClose();
    EXPECT_TRUE(answer.starts_with(GetParam().answerStart)) << answer;
  }
  {  // after a good one
    TestSocket client = TestSocket::Connect(port);
    ASSERT_TRUE(client.Send("GET " + web.Url("/ok") + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_TRUE(client.ReadUntil("answer /ok").ends_with("answer /ok"));
    ASSERT_TRUE(client.Send(bad));
    const std::string answer = client.ReadUntilClose();
    EXPECT_TRUE(answer.starts_with(GetParam().answerStart)) << answer;
  }
  EXPECT_EQ(web.Paths(), std::vector<std::string>{"GET /ok"});
  EXPECT_EQ(Sim().Logins().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnframableRequest,
    ::testing::Values(
        Unframable{
            "LengthAndChunked",
            "POST {url} HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
            "HTTP/1.1 400 Bad Request \n"},
        Unframable{"TwoLengths", "POST {url} HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
                   "HTTP/1.1 400 Bad Request \n"},
        Unframable{"LastCodingNotChunked", "POST {url} HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\nabc",
                   "HTTP/1.1 400 Bad Request \n"},
        Unframable{"HeadOverTheLimit", "GET {url} HTTP/1.1\r\nX-Long: " + std::string(70 * 1024, 'x') + "\r\n\r\n",
                   "HTTP/1.1 431 Request Header Fields Too Large \n"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace qor::tunnel_test
