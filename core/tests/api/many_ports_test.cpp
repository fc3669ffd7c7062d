// Many ports through the real core: ten proxies of 1000 ports open, sampled ports serve tunnels
// through the provider simulator, each proxy's figures count its own ports' tunnels, and deleting
// the proxies gives every descriptor back.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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
using tunnel_test::LoopbackServer;
using tunnel_test::TestSocket;
using namespace std::chrono_literals;

constexpr int kProxies = 10;
constexpr int kPortsEach = 1000;

std::int64_t DescriptorCount(pid_t pid) {
  const std::filesystem::path dir = "/proc/" + std::to_string(pid) + "/fd";
  std::int64_t count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    ++count;
  }
  return count;
}

// What the descriptors point at, for a failure's message.
std::string DescriptorTargets(pid_t pid) {
  std::string targets;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    targets +=
        entry.path().filename().string() + " -> " + std::filesystem::read_symlink(entry.path(), ec).string() + "\n";
  }
  return targets;
}

// The count once it is down to `target` or has stopped falling: the ends of tunnels close shortly
// after their clients'.
std::int64_t SettledDescriptorCount(pid_t pid, std::int64_t target) {
  std::int64_t count = DescriptorCount(pid);
  for (int i = 0, still = 0; i < 200 && count > target && still < 8; ++i) {
    std::this_thread::sleep_for(25ms);
    const std::int64_t now = DescriptorCount(pid);
    still = now == count ? still + 1 : 0;
    count = now;
  }
  return count;
}

json DeleteProxy(const CoreProcess& core, std::int64_t index) {
  return core.Envelope("/deleteProxy?index=" + QueryValue("[" + std::to_string(index) + "]"));
}

bool EchoTunnel(std::int64_t port, const std::string& target, const std::string& payload) {
  TestSocket socket = TestSocket::Connect(static_cast<int>(port), 20s);
  return socket.connected() && tunnel_test::HttpConnect(socket, target) && socket.Send(payload) &&
         socket.ReadExactly(payload.size()) == payload;
}

TEST(ManyPortsTest, TenThousandPortsOpenServeAndGiveTheirDescriptorsBack) {
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  LoopbackServer target(tunnel_test::Echo);
  AutoPortRangeLock auto_ports;
  CoreProcess core("demo", "demo-pass-2024");
  // Each I/O thread's poller comes with the first port it serves, the relay's pipes with the first
  // tunnel, and they stay: the ports are spread over the threads in turn.
  const json warmUp = AddProxy(core, ProxyJson(0, 64, sim.UpstreamAddress()));
  ASSERT_EQ(warmUp["code"], 1) << warmUp["msg"];
  ASSERT_TRUE(EchoTunnel(warmUp["data"]["port"], target.address(), "warm up"));
  ASSERT_EQ(DeleteProxy(core, warmUp["data"]["index"])["code"], 1);
  const std::int64_t before = SettledDescriptorCount(core.Pid(), 0);

  // Automatic ranges: the core moves past ports other programs hold.
  std::vector<std::int64_t> firstPorts;
  std::vector<std::int64_t> indexes;
  for (int i = 0; i < kProxies; ++i) {
    const json added = AddProxy(core, {{"name", "many" + std::to_string(i)},
                                       {"zone", "resi"},
                                       {"port", 0},
                                       {"multiply", kPortsEach},
                                       {"proxy_url", sim.UpstreamAddress()}});
    ASSERT_EQ(added["code"], 1) << added["msg"];
    ASSERT_EQ(added["data"]["open_ports"].size(), static_cast<std::size_t>(kPortsEach));
    firstPorts.push_back(added["data"]["port"].get<std::int64_t>());
    indexes.push_back(added["data"]["index"].get<std::int64_t>());
  }
  EXPECT_GE(DescriptorCount(core.Pid()), before + kProxies * kPortsEach);

  // Proxy i serves i + 1 tunnels, on ports spread over its range.
  for (int i = 0; i < kProxies; ++i) {
    for (int t = 0; t <= i; ++t) {
      const std::int64_t port = firstPorts[i] + (t * 397 + i * 101) % kPortsEach;
      ASSERT_TRUE(EchoTunnel(port, target.address(), "sample " + std::to_string(port))) << "port " << port;
    }
  }
  const json proxies = core.Envelope("/getProxyStats")["data"]["proxies"];
  ASSERT_EQ(proxies.size(), static_cast<std::size_t>(kProxies));
  for (int i = 0; i < kProxies; ++i) {
    EXPECT_EQ(proxies[i]["opened"], i + 1) << "proxy " << i;
    EXPECT_FALSE(proxies[i].contains("ports")) << "per-port figures only when asked for";
  }
  const json withPorts =
      core.Envelope("/getProxyStats?ports=1&index=" + std::to_string(indexes[2]))["data"]["proxies"][0]["ports"];
  ASSERT_EQ(withPorts.size(), static_cast<std::size_t>(kPortsEach));
  std::int64_t portsOpened = 0;
  for (const json& port : withPorts) portsOpened += port["opened"].get<std::int64_t>();
  EXPECT_EQ(portsOpened, 3);

  for (const std::int64_t index : indexes) {
    const json deleted = DeleteProxy(core, index);
    ASSERT_EQ(deleted["code"], 1) << deleted;
  }
  EXPECT_EQ(SettledDescriptorCount(core.Pid(), before), before) << DescriptorTargets(core.Pid());
  EXPECT_FALSE(Accepts(static_cast<int>(firstPorts[0])));
}

// The core's open-file limit lowered while it runs, as a smaller LimitNOFILE would have started it.
void LimitOpenFiles(pid_t pid, rlim_t limit) {
  const rlimit lowered{limit, limit};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &lowered, nullptr), 0) << std::strerror(errno);
}

TEST(ManyPortsTest, PortsBeyondTheOpenFileLimitAreRefusedWholeWithTheLimitNamed) {
  CoreProcess core;
  // Only the ten ports the core opens must be free: the refusals come before any port is bound.
  const std::int64_t base = FreePortRun(10);
  LimitOpenFiles(core.Pid(), 900);
  const std::string refusal = "open-file limit too low: 1000 more ports need 1512 descriptors (512 kept for tunnels), ";
  const auto expectRefused = [&](const json& answer) {
    EXPECT_EQ(answer["code"], -1) << answer;
    const std::string msg = answer["msg"];
    EXPECT_EQ(msg.rfind(refusal, 0), 0u) << msg;
    EXPECT_NE(msg.find(" of the limit of 900 are open; raise the open-file limit (LimitNOFILE"), std::string::npos)
        << msg;
  };

  expectRefused(AddProxy(core, ProxyJson(base, 1000)));
  EXPECT_TRUE(StoredProxies(core).empty());
  EXPECT_FALSE(Accepts(static_cast<int>(base))) << "nothing of the refused proxy opened";

  ASSERT_EQ(AddProxy(core, ProxyJson(base, 10))["code"], 1);
  json grown = ProxyJson(base, 1000);
  grown["index"] = 1;
  json answer = ChangeProxy(core, grown);
  EXPECT_EQ(answer["code"], -1) << answer;
  EXPECT_NE(answer["msg"].get<std::string>().find("990 more ports need 1502 descriptors"), std::string::npos) << answer;
  EXPECT_EQ(StoredProxies(core)[0]["multiply"], 10) << "the stored proxy is unchanged";

  // A whole new list: the ten open ports close first, so they count as free.
  const json list = {{"contact",
                      {{"proxies", json::array({{{"index", 1},
                                                 {"port", base},
                                                 {"multiply", 1000},
                                                 {"proxy_url", "upstream.test"},
                                                 {"zone", "resi"}}})}}}};
  expectRefused(core.Envelope("/manualChange?" + ConfigQuery(list)));
  EXPECT_TRUE(Accepts(static_cast<int>(base))) << "the current proxy stays as it was";
  EXPECT_EQ(StoredProxies(core)[0]["multiply"], 10);
}

}  // namespace
}  // namespace qor::Api
