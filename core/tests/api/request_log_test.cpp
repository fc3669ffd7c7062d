// The request log through the real core and the provider simulator: a known mix of connections
// gives exactly its entries, with the octets the clients sent and read; the ring drops its oldest;
// a client tails it with `after`; a deleted proxy's log goes; switched off nothing is recorded;
// each kind of failure carries the counters' cause and text.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "../tunnel/socks5_client.h"
#include "../tunnel/test_servers.h"
#include "core_process.h"
#include "proxy_requests.h"
#include "support/simulator_process.h"

namespace qor::Api {
namespace {

using nlohmann::json;
using namespace testing;
using tunnel_test::Credentials;
using tunnel_test::LoopbackServer;
using tunnel_test::TestSocket;
using namespace std::chrono_literals;

constexpr const char* kAccount = "demo";
constexpr const char* kPassword = "demo-pass-2024";

// One plain-HTTP request on `socket` and its whole answer (framed by Content-Length).
std::string Exchange(TestSocket& socket, const std::string& request) {
  if (!socket.Send(request)) return {};
  std::string answer = socket.ReadUntil("\r\n\r\n");
  const std::size_t field = answer.find("Content-Length: ");
  if (field == std::string::npos) return answer;
  return answer + socket.ReadExactly(std::stoul(answer.substr(field + 16)));
}

std::string PlainGet(const std::string& path, const std::string& extra = "") {
  return "GET http://ip.sim" + path + " HTTP/1.1\r\nHost: ip.sim\r\n" + extra + "\r\n";
}

// A tunnel to `target` that sends `payload` and reads it back, then closes.
bool EchoTunnel(std::int64_t port, bool socks, const LoopbackServer& target, const std::string& payload) {
  TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
  const bool open = socks ? tunnel_test::Socks5Connect(socket, "127.0.0.1", target.port())
                          : tunnel_test::HttpConnect(socket, target.address());
  return open && socket.Send(payload) && socket.ReadExactly(payload.size()) == payload;
}

json ProxyWith(std::int64_t port, const std::string& upstream) {
  return {{"zone", "resi"}, {"country", "us"}, {"session_time", 10},   {"ip_type", 2},
          {"port", port},   {"multiply", 1},   {"proxy_url", upstream}};
}

struct RequestLogFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(sim.Ready()) << sim.Problem();
    port = FreePortRun(1);
    const json added = AddProxy(core, ProxyWith(port, sim.UpstreamAddress()));
    ASSERT_EQ(added["code"], 1) << added;
  }

  json Log(std::int64_t index = 1, const std::string& more = "") const {
    return core.Envelope("/getRequestLog?index=" + std::to_string(index) + more)["data"];
  }
  // The log once it holds `count` entries none of which is live (a relay ends after its client).
  json Settled(std::size_t count, std::int64_t index = 1) const {
    json log = Log(index);
    const auto done = [&] {
      if (log["entries"].size() != count) return false;
      for (const json& entry : log["entries"]) {
        if (entry["live"] != false) return false;
      }
      return true;
    };
    for (int i = 0; i < 200 && !done(); ++i, log = Log(index)) std::this_thread::sleep_for(25ms);
    return log;
  }
  json Set(const std::string& query) const { return core.Envelope("/setRequestLog?" + query); }
  bool Get(const std::string& path) const {
    TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
    return Exchange(socket, PlainGet(path, "Connection: close\r\n")).starts_with("HTTP/1.1 200");
  }
  std::vector<std::int64_t> Ids(const json& log) const {
    std::vector<std::int64_t> ids;
    for (const json& entry : log["entries"]) ids.push_back(entry["id"]);
    return ids;
  }

  test_support::SimulatorProcess sim;
  CoreProcess core{kAccount, kPassword};
  std::int64_t port = 0;
};

// What one entry must say, besides what every entry of the proxy shares.
struct Expected {
  std::string protocol;
  std::string target;
  std::string method;
  std::string path;
  std::string result;
  int status;
  std::size_t up;
  std::size_t down;
};

TEST_F(RequestLogFixture, AKnownMixGivesExactlyItsEntriesNewestFirst) {
  LoopbackServer echo(tunnel_test::Echo);
  const std::string socksPayload = "through socks5";
  const std::string connectPayload = "through CONNECT, a little longer";
  ASSERT_TRUE(EchoTunnel(port, true, echo, socksPayload));
  ASSERT_TRUE(EchoTunnel(port, false, echo, connectPayload));

  // Three plain requests on one kept-alive connection; the second's query never reaches the log.
  const std::vector<std::string> requests = {PlainGet("/a"), PlainGet("/b/c?token=s3cr3t#frag"),
                                             PlainGet("/d", "Connection: close\r\n")};
  std::vector<std::string> answers;
  {
    TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
    for (const std::string& request : requests) {
      answers.push_back(Exchange(socket, request));
      ASSERT_TRUE(answers.back().starts_with("HTTP/1.1 200")) << answers.back();
    }
  }
  // The upstream refuses the SOCKS5 client's own credentials with 407.
  {
    TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
    ASSERT_TRUE(tunnel_test::Socks5Connect(socket, "127.0.0.1", echo.port(), Credentials{"nobody", "wrong"}));
    (void)socket.ReadUntilClose();
  }

  const json log = Settled(6);
  ASSERT_EQ(log["entries"].size(), 6u) << log;
  EXPECT_EQ(log["index"], 1);
  EXPECT_EQ(log["enabled"], true);
  EXPECT_EQ(log["capacity"], 1000);
  const std::string echoTarget = echo.address();
  const std::vector<Expected> expected = {
      {"socks5", echoTarget, "", "", "upstream_refused", 407, 0, 0},
      {"http", "ip.sim:80", "GET", "/d", "ok", 200, requests[2].size(), answers[2].size()},
      {"http", "ip.sim:80", "GET", "/b/c", "ok", 200, requests[1].size(), answers[1].size()},
      {"http", "ip.sim:80", "GET", "/a", "ok", 200, requests[0].size(), answers[0].size()},
      {"connect", echoTarget, "", "", "ok", 200, connectPayload.size(), connectPayload.size()},
      {"socks5", echoTarget, "", "", "ok", 200, socksPayload.size(), socksPayload.size()},
  };
  const json stats = core.Envelope("/getProxyStats?index=1")["data"]["proxies"][0];
  const std::string session = log["entries"][0]["session"];
  EXPECT_EQ(session.size(), 8u) << "the composer's session id, as the sticky proxy sends it";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& entry = log["entries"][i];
    const Expected& want = expected[i];
    SCOPED_TRACE(entry.dump());
    EXPECT_EQ(entry["id"], 6 - static_cast<int>(i));
    EXPECT_EQ(entry["protocol"], want.protocol);
    EXPECT_EQ(entry["target"], want.target);
    EXPECT_EQ(entry["method"], want.method);
    EXPECT_EQ(entry["path"], want.path);
    EXPECT_EQ(entry["result"], want.result);
    EXPECT_EQ(entry["status"], want.status);
    EXPECT_EQ(entry["up"], want.up);
    EXPECT_EQ(entry["down"], want.down);
    EXPECT_EQ(entry["live"], false);
    EXPECT_EQ(entry["port"], port);
    EXPECT_TRUE(entry["client"].get<std::string>().starts_with("127.0.0.1:"));
    EXPECT_EQ(entry["session"], session) << "one client on one port keeps its session";
    EXPECT_GE(entry["connect_ms"], 0) << "the upstream answered every one of them";
    EXPECT_GE(entry["duration_ms"], entry["connect_ms"]);
    EXPECT_LE(entry["change"], log["changed"]);
  }
  EXPECT_EQ(log["entries"][0]["error"], stats["last_failure"]["text"]);
  EXPECT_EQ(log["entries"][0]["error"],
            "upstream " + sim.UpstreamAddress() + " refused: 407 Proxy Authentication Required");
  for (std::size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(log["entries"][i]["error"], "");
  const std::string text = core.Get("/getRequestLog?index=1").body;
  EXPECT_EQ(text.find("token"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(text.find("frag"), std::string::npos);
  // Every login the upstream saw carried that session.
  for (const json& login : sim.Logins()) {
    EXPECT_NE(login["username"].get<std::string>().find("-sn-" + session + "-"), std::string::npos) << login;
  }
  EXPECT_EQ(Ids(Log(1, "&limit=2")), (std::vector<std::int64_t>{6, 5}));
}

TEST_F(RequestLogFixture, AnUnreachableUpstreamIsLoggedWithTheCountersText) {
  const std::int64_t deadPort = FreePortRun(1);
  const std::string deadUpstream = "127.0.0.1:" + std::to_string(FreePort());
  ASSERT_EQ(AddProxy(core, ProxyWith(deadPort, deadUpstream))["code"], 1);
  TestSocket socket = TestSocket::Connect(static_cast<int>(deadPort), 20s);
  ASSERT_TRUE(socket.Send("CONNECT ip.sim:443 HTTP/1.1\r\nHost: ip.sim:443\r\n\r\n"));
  EXPECT_TRUE(socket.ReadUntilClose().starts_with("HTTP/1.1 502"));

  const json log = Settled(1, 2);
  ASSERT_EQ(log["entries"].size(), 1u) << log;
  const json& entry = log["entries"][0];
  const json stats = core.Envelope("/getProxyStats?index=2")["data"]["proxies"][0];
  EXPECT_EQ(entry["protocol"], "connect");
  EXPECT_EQ(entry["target"], "ip.sim:443");
  EXPECT_EQ(entry["result"], "upstream_unreachable");
  EXPECT_EQ(entry["result"], stats["last_failure"]["cause"]);
  EXPECT_EQ(entry["error"], stats["last_failure"]["text"]);
  EXPECT_TRUE(entry["error"].get<std::string>().starts_with("connect to " + deadUpstream + " , err:")) << entry;
  EXPECT_EQ(entry["status"], 0);
  EXPECT_EQ(entry["connect_ms"], -1) << "the upstream never answered";
  EXPECT_EQ(Log(1)["entries"], json::array()) << "proxy 1 served nothing";
}

// Connections the proxy refuses itself, each logged as the counters count it: the same cause and
// the same text as the port's last failure.
TEST_F(RequestLogFixture, ClientRefusalsCarryTheCountersCauseAndText) {
  struct Case {
    std::string name;
    std::string octets;  // what the client sends, then it reads until the proxy closes
    std::string protocol;
    std::string textBegins;
  };
  const std::vector<Case> cases = {
      // The greeting is taken from one read: a request sent with it makes it too long.
      {"SOCKS5 greeting and request in one write",
       std::string("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x00\x50", 13), "socks5", "SOCKS5 handshake refused: "},
      {"a body framed twice",
       "POST http://ip.sim/x HTTP/1.1\r\nHost: ip.sim\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       "http", "HTTP request refused: "},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
    ASSERT_TRUE(socket.Send(c.octets));
    (void)socket.ReadUntilClose();
    const json log = Settled(i + 1);
    ASSERT_EQ(log["entries"].size(), i + 1) << log;
    const json& entry = log["entries"][0];
    const json stats = core.Envelope("/getProxyStats?index=1")["data"]["proxies"][0];
    EXPECT_EQ(entry["protocol"], c.protocol);
    EXPECT_EQ(entry["result"], "client_handshake");
    EXPECT_EQ(entry["result"], stats["last_failure"]["cause"]);
    EXPECT_EQ(entry["error"], stats["last_failure"]["text"]);
    EXPECT_TRUE(entry["error"].get<std::string>().starts_with(c.textBegins)) << entry;
    EXPECT_EQ(entry["connect_ms"], -1);
  }
}

TEST_F(RequestLogFixture, TheEntryPastTheCapacityDropsTheOldest) {
  EXPECT_EQ(Set("enabled=1&capacity=3")["data"], json({{"enabled", true}, {"capacity", 3}}));
  for (const char* path : {"/1", "/2", "/3", "/4"}) ASSERT_TRUE(Get(path)) << path;
  json log = Settled(3);
  EXPECT_EQ(Ids(log), (std::vector<std::int64_t>{4, 3, 2}));
  EXPECT_EQ(log["entries"][2]["path"], "/2");
  EXPECT_EQ(log["capacity"], 3);

  // A smaller capacity keeps the newest; a larger one keeps what there is.
  ASSERT_EQ(Set("enabled=1&capacity=2")["code"], 1);
  EXPECT_EQ(Ids(Log()), (std::vector<std::int64_t>{4, 3}));
  ASSERT_EQ(Set("enabled=1&capacity=5")["code"], 1);
  EXPECT_EQ(Ids(Log()), (std::vector<std::int64_t>{4, 3}));
  ASSERT_TRUE(Get("/5"));
  EXPECT_EQ(Ids(Settled(3)), (std::vector<std::int64_t>{5, 4, 3}));
  EXPECT_EQ(Set("enabled=1")["data"], json({{"enabled", true}, {"capacity", 5}})) << "capacity stays when not given";
}

TEST_F(RequestLogFixture, AfterTailsNewEntriesAndCompletedTunnels) {
  LoopbackServer echo(tunnel_test::Echo);
  ASSERT_TRUE(Get("/first"));
  const json first = Settled(1);
  const std::int64_t seen = first["changed"];
  EXPECT_EQ(Log(1, "&after=" + std::to_string(seen))["entries"], json::array());

  // A tunnel shows while it runs, and comes again once it has ended.
  std::optional<TestSocket> socket = TestSocket::Connect(static_cast<int>(port), 20s);
  ASSERT_TRUE(tunnel_test::HttpConnect(*socket, echo.address()));
  ASSERT_EQ(socket->Exchange("ping"), "ping");
  json open = Log(1, "&after=" + std::to_string(seen));
  ASSERT_EQ(open["entries"].size(), 1u) << open;
  EXPECT_EQ(open["entries"][0]["live"], true);
  EXPECT_EQ(open["entries"][0]["result"], "open");
  EXPECT_EQ(open["entries"][0]["id"], 2);
  EXPECT_EQ(open["entries"][0]["status"], 200) << "the upstream's answer shows while the tunnel runs";
  const std::int64_t whileOpen = open["changed"];
  socket.reset();

  json done = Log(1, "&after=" + std::to_string(whileOpen));
  for (int i = 0; i < 200 && done["entries"].empty(); ++i, done = Log(1, "&after=" + std::to_string(whileOpen))) {
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_EQ(done["entries"].size(), 1u) << done;
  EXPECT_EQ(done["entries"][0]["id"], 2);
  EXPECT_EQ(done["entries"][0]["live"], false);
  EXPECT_EQ(done["entries"][0]["result"], "ok");
  EXPECT_EQ(done["entries"][0]["up"], 4);
  EXPECT_EQ(done["entries"][0]["down"], 4);
  EXPECT_GT(done["entries"][0]["change"], whileOpen);
}

TEST_F(RequestLogFixture, ADeletedOrReplacedProxysLogIsGoneAChangedOneKeepsIt) {
  ASSERT_TRUE(Get("/kept"));
  ASSERT_EQ(Settled(1)["entries"].size(), 1u);
  // Changed settings keep the log.
  json changed = ProxyWith(port, sim.UpstreamAddress());
  changed["index"] = 1;
  changed["name"] = "renamed";
  ASSERT_EQ(ChangeProxy(core, changed)["code"], 1);
  EXPECT_EQ(Log()["entries"].size(), 1u);
  // A list put in place of the old one starts every log afresh, the same proxy's too.
  const json list = {{"contact", {{"proxies", json::array({changed})}}}};
  ASSERT_EQ(core.Envelope("/manualChange?config=" + QueryValue(list.dump()))["code"], 1);
  EXPECT_EQ(Log()["entries"], json::array());
  ASSERT_TRUE(Get("/again"));
  ASSERT_EQ(Settled(1)["entries"].size(), 1u);

  ASSERT_EQ(core.Envelope("/deleteProxy?index=" + QueryValue("[1]"))["code"], 1);
  ExpectFailure(core.Envelope("/getRequestLog?index=1"), "index not exist");
  const json again = AddProxy(core, ProxyWith(FreePortRun(1), sim.UpstreamAddress()));
  ASSERT_EQ(again["data"]["index"], 1) << again;
  const json log = Log();
  EXPECT_EQ(log["entries"], json::array());
  EXPECT_EQ(log["changed"], 0);
}

TEST_F(RequestLogFixture, SwitchedOffNothingIsRecordedAndTheLogIsEmptied) {
  ASSERT_TRUE(Get("/before"));
  ASSERT_EQ(Settled(1)["entries"].size(), 1u);
  EXPECT_EQ(Set("enabled=0")["data"], json({{"enabled", false}, {"capacity", 1000}}));
  EXPECT_EQ(Log()["entries"], json::array());
  ASSERT_TRUE(Get("/while-off"));
  const json off = Log();
  EXPECT_EQ(off["enabled"], false);
  EXPECT_EQ(off["entries"], json::array());

  ASSERT_EQ(Set("enabled=1")["code"], 1);
  ASSERT_TRUE(Get("/after"));
  const json on = Settled(1);
  ASSERT_EQ(on["entries"].size(), 1u);
  EXPECT_EQ(on["entries"][0]["path"], "/after");
}

TEST(RequestLogRoutesTest, Refusals) {
  CoreProcess core(kAccount, kPassword);
  ASSERT_EQ(AddProxy(core, ProxyJson(FreePortRun(1), 1))["code"], 1);
  ExpectRefusals(core, "/getRequestLog",
                 {{"missing", "", "index is required"},
                  {"not a number", "index=x", "index error"},
                  {"zero", "index=0", "index error"},
                  {"unknown", "index=9", "index not exist"},
                  {"negative after", "index=1&after=-1", "after error"},
                  {"after not a number", "index=1&after=x", "after error"},
                  {"limit zero", "index=1&limit=0", "limit error"},
                  {"limit too large", "index=1&limit=10001", "limit error"}});
  ExpectRefusals(core, "/setRequestLog",
                 {{"missing", "", "enabled error"},
                  {"not 0 or 1", "enabled=true", "enabled error"},
                  {"capacity zero", "enabled=1&capacity=0", "capacity error"},
                  {"capacity too large", "enabled=1&capacity=10001", "capacity error"},
                  {"capacity not a number", "enabled=1&capacity=x", "capacity error"}});
  EXPECT_EQ(core.Envelope("/getRequestLog?index=1")["data"],
            json({{"index", 1}, {"enabled", true}, {"capacity", 1000}, {"changed", 0}, {"entries", json::array()}}));
}

}  // namespace
}  // namespace qor::Api
