// Live status through the real core and the provider simulator: the counters of /getProxyStats
// under a known load, and /checkProxy's exit IP, refusal and one-at-a-time checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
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

// The simulator accepts this login. A core started with another password has its tunnels refused
// with 407, as a check test below relies on.
constexpr const char* kAccount = "demo";
constexpr const char* kPassword = "demo-pass-2024";

// The check URL the core started after this call will use.
void CheckUrlIs(const std::string& url) { ::setenv("QOR_CHECK_URL", url.c_str(), 1); }

// As a member before the core: checks go to the simulator's echo host.
struct EchoHostChecks {
  // Works by its side effect on the environment, which a core process started later sees. It has
  // to be constructed before that core.
  EchoHostChecks() { CheckUrlIs("http://ip.sim/"); }
};

// The same size and seed give the same octets on each run, since the output of mt19937 is fixed by
// the standard. A payload can therefore be rebuilt when a failure is studied.
std::string RandomOctets(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string octets(size, '\0');
  for (char& c : octets) c = static_cast<char>(random());
  return octets;
}

// One tunnel through the port to the echo target: sends `payload`, expects it back, closes.
enum class Protocol { HttpConnect, Socks5 };
bool EchoTunnel(std::int64_t port, Protocol protocol, const std::string& target, const std::string& payload) {
  TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
  if (!socket.connected()) return false;
  const auto colon = target.rfind(':');
  const bool open = protocol == Protocol::HttpConnect ? tunnel_test::HttpConnect(socket, target)
                                                      : tunnel_test::Socks5Connect(socket, target.substr(0, colon),
                                                                                   std::stoi(target.substr(colon + 1)));
  return open && socket.Send(payload) && socket.ReadExactly(payload.size()) == payload;
}

struct StatsFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(sim.Ready()) << sim.Problem();
    port = FreePortRun(1);
    const json added = AddProxy(core, {{"zone", "resi"},
                                       {"country", "us"},
                                       {"session_time", 10},
                                       {"ip_type", 2},
                                       {"port", port},
                                       {"multiply", 1},
                                       {"proxy_url", sim.UpstreamAddress()}});
    ASSERT_EQ(added["code"], 1) << added;
  }

  json Stats() const { return core.Envelope("/getProxyStats?index=1")["data"]["proxies"][0]; }
  // The stats once no tunnel is open any more (the relay's end is counted after the client's).
  json SettledStats() const {
    // Polls at most 200 times, 25 ms apart, so for about 5 seconds. If a tunnel is still open
    // then, the latest stats are returned and the caller's comparisons fail instead of the test
    // hanging.
    json stats = Stats();
    for (int i = 0; i < 200 && stats["open"] != 0; ++i, stats = Stats()) std::this_thread::sleep_for(25ms);
    return stats;
  }
  // Returns the whole envelope, because callers check its code as well as the data.
  json Check() const { return core.Envelope("/checkProxy?index=1"); }

  test_support::SimulatorProcess sim;
  // Members are built in the order of declaration, so this must stay above core: the check URL has
  // to be in the environment when the core process starts. The simulator comes first and, as
  // destruction runs in reverse, also outlives the core.
  EchoHostChecks checks;
  CoreProcess core{kAccount, kPassword};
  std::int64_t port = 0;
};

TEST_F(StatsFixture, CountersEqualAKnownLoadAndTheLastFailureNamesTheRefusal) {
  LoopbackServer target(tunnel_test::Echo);
  constexpr int kTunnels = 4;               // of each protocol
  constexpr int kRefused = 3;               // SOCKS5 clients whose own credentials the upstream refuses
  constexpr std::size_t kOctets = 300'000;  // each way, per tunnel
  EXPECT_EQ(Stats()["status"], "idle");

  for (int i = 0; i < kTunnels; ++i) {
    for (const Protocol protocol : {Protocol::HttpConnect, Protocol::Socks5}) {
      ASSERT_TRUE(EchoTunnel(port, protocol, target.address(), RandomOctets(kOctets, i))) << "tunnel " << i;
    }
  }
  json stats = SettledStats();
  EXPECT_EQ(stats["status"], "working");
  EXPECT_EQ(stats["opened"], 2 * kTunnels);
  EXPECT_EQ(stats["up"], 2 * kTunnels * kOctets);
  EXPECT_EQ(stats["down"], 2 * kTunnels * kOctets);
  EXPECT_EQ(stats["last_failure"], nullptr);

  for (int i = 0; i < kRefused; ++i) {
    TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
    ASSERT_TRUE(tunnel_test::Socks5Connect(socket, "127.0.0.1", target.port(), Credentials{"nobody", "wrong"}));
    (void)socket.Send("lost");
    EXPECT_EQ(socket.ReadExactly(1000).find("lost"), std::string::npos) << "nothing comes back through a refusal";
  }
  stats = SettledStats();
  EXPECT_EQ(stats["status"], "failing");
  EXPECT_EQ(stats["opened"], 2 * kTunnels);
  EXPECT_EQ(stats["failures"], json({{"client_handshake", 0},
                                     {"upstream_unreachable", 0},
                                     {"upstream_refused", kRefused},
                                     {"upstream_timeout", 0}}));
  EXPECT_EQ(stats["last_failure"]["cause"], "upstream_refused");
  EXPECT_EQ(stats["last_failure"]["text"],
            "upstream " + sim.UpstreamAddress() + " refused: 407 Proxy Authentication Required");
  EXPECT_GT(stats["last_failure"]["time"], stats["last_success_time"]);

  // The port's own entry, asked for, says the same, and one good tunnel makes the proxy work again.
  EXPECT_FALSE(stats.contains("ports"));
  const json ports = core.Envelope("/getProxyStats?index=1&ports=1")["data"]["proxies"][0]["ports"];
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0]["port"], port);
  EXPECT_EQ(ports[0]["up"], stats["up"]);
  EXPECT_EQ(ports[0]["failures"], stats["failures"]);
  ASSERT_TRUE(EchoTunnel(port, Protocol::Socks5, target.address(), "again"));
  EXPECT_EQ(SettledStats()["status"], "working");
}

// A port's figures go with its proxy: a proxy that takes over the deleted one's index, on other
// ports, starts from zero.
TEST_F(StatsFixture, ADeletedProxysFiguresDoNotComeBackWithItsIndex) {
  LoopbackServer target(tunnel_test::Echo);
  ASSERT_TRUE(EchoTunnel(port, Protocol::HttpConnect, target.address(), "counted"));
  ASSERT_EQ(SettledStats()["opened"], 1);
  ASSERT_EQ(core.Envelope("/deleteProxy?index=" + QueryValue("[1]"))["code"], 1);
  const json again = AddProxy(
      core, {{"zone", "resi"}, {"port", FreePortRun(1)}, {"multiply", 1}, {"proxy_url", sim.UpstreamAddress()}});
  ASSERT_EQ(again["code"], 1) << again;
  ASSERT_EQ(again["data"]["index"], 1);
  const json stats = Stats();
  EXPECT_EQ(stats["opened"], 0) << stats;
  EXPECT_EQ(stats["status"], "idle");
  EXPECT_EQ(stats["up"], 0);
}

TEST_F(StatsFixture, RatesCanBeReadWhileATunnelRuns) {
  LoopbackServer target(tunnel_test::Echo);
  TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
  ASSERT_TRUE(tunnel_test::HttpConnect(socket, target.address()));
  const std::string chunk = RandomOctets(64 * 1024, 7);
  ASSERT_TRUE(socket.Send(chunk));
  ASSERT_EQ(socket.ReadExactly(chunk.size()), chunk);
  // The relay counts a write once it has returned, which may be after the client read it.
  json running = Stats();
  for (int i = 0; i < 200 && running["down"] != chunk.size(); ++i, running = Stats()) {
    std::this_thread::sleep_for(25ms);
  }
  EXPECT_EQ(running["open"], 1);
  EXPECT_EQ(running["up"], chunk.size());
  EXPECT_EQ(running["down"], chunk.size());
}

// Plain-HTTP requests count what goes upstream: each request's head as well as its body.
TEST_F(StatsFixture, PlainRequestsCountTheirHeadsAndBodiesUp) {
  httplib::Client client("ip.sim", 80);
  client.set_proxy("127.0.0.1", static_cast<int>(port));
  client.set_keep_alive(true);
  client.set_read_timeout(20);
  constexpr int kGets = 3;
  for (int i = 0; i < kGets; ++i) ASSERT_EQ(client.Get("/")->status, 200) << "GET " << i;
  const std::string body(31, 'b');
  ASSERT_EQ(client.Post("/", body, "text/plain")->status, 200);
  client.stop();
  // Every head holds at least its request line; the upstream's credential line comes on top.
  const std::size_t requestLines = kGets * std::string("GET http://ip.sim/ HTTP/1.1\r\n").size() +
                                   std::string("POST http://ip.sim/ HTTP/1.1\r\n").size();
  const json stats = SettledStats();
  EXPECT_GE(stats["up"].get<std::size_t>(), requestLines + body.size()) << stats;
  EXPECT_GT(stats["down"].get<std::size_t>(), 0u) << stats;
}

TEST(ProxyStatsTest, AllProxiesOrOneAndTheRefusals) {
  CoreProcess core(kAccount, kPassword);
  const std::int64_t base = FreePortRun(3);
  ASSERT_EQ(AddProxy(core, ProxyJson(base, 2))["code"], 1);
  ASSERT_EQ(AddProxy(core, ProxyJson(base + 2, 1))["code"], 1);
  const json all = core.Envelope("/getProxyStats")["data"]["proxies"];
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["index"], 1);
  EXPECT_FALSE(all[0].contains("ports"));
  EXPECT_EQ(all[1]["name"], "p" + std::to_string(base + 2));
  EXPECT_EQ(all[1]["status"], "idle");
  EXPECT_EQ(core.Envelope("/getProxyStats?index=2")["data"]["proxies"], json::array({all[1]}));
  EXPECT_EQ(core.Envelope("/getProxyStats?ports=0")["data"]["proxies"], all);

  // Per-port figures when asked for: each port once, with the proxy's members beside them.
  const json withPorts = core.Envelope("/getProxyStats?ports=1")["data"]["proxies"];
  ASSERT_EQ(withPorts.size(), 2u);
  EXPECT_EQ(withPorts[0]["ports"].size(), 2u);
  EXPECT_EQ(withPorts[0]["ports"][1]["port"], base + 1);
  EXPECT_EQ(withPorts[1]["ports"].size(), 1u);
  json withoutPorts = withPorts[1];
  withoutPorts.erase("ports");
  EXPECT_EQ(withoutPorts, all[1]);
  EXPECT_EQ(core.Envelope("/getProxyStats?index=2&ports=1")["data"]["proxies"], json::array({withPorts[1]}));
  ExpectRefusals(core, "/getProxyStats",
                 {{"not a number", "index=x", "index error"},
                  {"unknown", "index=9", "index not exist"},
                  {"ports not 0 or 1", "ports=yes", "ports error"}});
  ExpectRefusals(core, "/checkProxy",
                 {{"missing", "", "index is required"},
                  {"not a number", "index=x", "index error"},
                  {"unknown", "index=9", "index not exist"}});
}

TEST_F(StatsFixture, ACheckAnswersTheExitIpTheUpstreamGaveStickyUntilSwitched) {
  // Empties the simulator's record, so that the single login counted below is the one made by the
  // check.
  sim.ClearLogins();
  const json first = Check();
  ASSERT_EQ(first["code"], 1) << first;
  ASSERT_EQ(first["data"]["ok"], true) << first;
  const json logins = sim.Logins();
  ASSERT_EQ(logins.size(), 1u) << logins;
  EXPECT_EQ(first["data"]["ip"], logins[0]["exit_ip"]);
  EXPECT_EQ(first["data"]["port"], port);
  EXPECT_EQ(first["data"]["location"], "us") << "the echo's country, as the proxy targets it";
  EXPECT_GE(first["data"]["latency_ms"], 0);

  EXPECT_EQ(Check()["data"]["ip"], first["data"]["ip"]) << "a sticky session";
  // Gives the proxy a new session. The check before it shows that the exit IP does not change on
  // its own, so the difference afterwards comes from this call.
  ASSERT_EQ(core.Envelope("/changeSession?index=1")["code"], 1);
  EXPECT_NE(Check()["data"]["ip"], first["data"]["ip"]) << "after Switch IP";
}

TEST(ProxyCheckTest, ACheckThroughARefusingUpstreamAnswersTheRefusal) {
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  for (const std::string url : {"http://ip.sim/", "https://ip.sim/"}) {
    SCOPED_TRACE(url);
    // Set before the core is constructed, because a running core would not see the change. Each
    // URL therefore gets a core of its own.
    CheckUrlIs(url);
    CoreProcess core(kAccount, "not-the-password");
    ASSERT_EQ(AddProxy(core, ProxyJson(FreePortRun(1), 1, sim.UpstreamAddress()))["code"], 1);
    const json check = core.Envelope("/checkProxy?index=1");
    // The code tells that the check was carried out. Its failure is reported inside data, with ok
    // false, an error text and no ip key.
    ASSERT_EQ(check["code"], 1) << check;
    EXPECT_EQ(check["data"]["ok"], false);
    EXPECT_NE(check["data"]["error"].get<std::string>().find("407"), std::string::npos) << check;
    EXPECT_FALSE(check["data"].contains("ip"));
  }
}

TEST(ProxyCheckTest, ChecksOfOneProxyRunOneAtATime) {
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  // Atomic because the handler may serve several connections at the same time.
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  LoopbackServer echo([&](TestSocket& connection) {
    connection.ReadUntil("\r\n\r\n");
    // Keeps the highest number of handlers that were active together. The 300 ms pause holds each
    // connection open long enough for unserialised checks to overlap and push this above 1.
    most = std::max(most.load(), ++running);
    std::this_thread::sleep_for(300ms);
    --running;
    const std::string body = R"({"ip":"192.0.2.7","country":"ZZ"})";
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
  });
  // Points the checks at the local server in place of ip.sim, so the handler above sees each of
  // them.
  CheckUrlIs("http://" + echo.address() + "/ip");
  CoreProcess core(kAccount, kPassword);
  ASSERT_EQ(AddProxy(core, ProxyJson(FreePortRun(1), 1, sim.UpstreamAddress()))["code"], 1);

  std::vector<json> checks(3);
  std::vector<std::thread> threads;
  // Each thread writes to its own element through the captured reference, so the vector must not
  // be resized before the joins.
  for (json& check : checks) threads.emplace_back([&] { check = core.Envelope("/checkProxy?index=1"); });
  for (std::thread& thread : threads) thread.join();
  for (const json& check : checks) {
    EXPECT_EQ(check["data"]["ok"], true) << check;
    EXPECT_EQ(check["data"]["ip"], "192.0.2.7");
    EXPECT_EQ(check["data"]["location"], "ZZ");
  }
  // Exactly 1: a check did reach the server, and no two were there together.
  EXPECT_EQ(most, 1);
}

}  // namespace
}  // namespace qor::Api
