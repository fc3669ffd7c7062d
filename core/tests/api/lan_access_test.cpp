// "Allow devices on my network" with real machines played by network namespaces: a client on the
// same private network (another namespace joined by a veth pair) against the core's proxy ports
// and its control API, with LAN access off and on; and this machine's own network address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core_in_namespace.h"
#include "network_namespace.h"
#include "proxy_requests.h"

namespace qor::Api {
namespace {

using namespace testing;

constexpr std::int64_t kProxyPort = 20001;

struct Step {
  std::string send;
  std::size_t want;  // answer octets to wait for before the next step
};

// Runs the steps on one connection to address:port and returns the answers together; it stops
// early when the peer closes. Bounded by a 5-second receive timeout per read.
std::string Exchange(const std::string& address, std::int64_t port, const std::vector<Step>& steps) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
  std::string answers;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
    for (const Step& step : steps) {
      if (::send(fd, step.send.data(), step.send.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(step.send.size())) break;
      std::string answer;
      char buffer[512];
      while (answer.size() < step.want) {
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, step.want - answer.size()), 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
      }
      answers += answer;
      if (answer.size() < step.want) break;
    }
  }
  ::close(fd);
  return answers;
}

std::string Octets(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

const std::string kHttpConnect = "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n";
const std::string kSocksNoAuth = Octets({0x05, 0x01, 0x00});
const std::string kSocksUserPass = Octets({0x05, 0x01, 0x02});
const std::string kSocksCredentials = Octets({0x01, 0x03}) + "abc" + Octets({0x03}) + "xyz";

class LanAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    machines_ = MakeTwoMachines(reason);
    if (!machines_.server) GTEST_SKIP() << reason;
    core_ =
        std::make_unique<CoreInNamespace>(*machines_.server, R"({"proxy_url":"127.0.0.1:1","contact":{"proxies":[]}})");
    // The upstream is a closed port inside the namespace: an admitted client gets as far as the dial.
    ASSERT_EQ(
        core_->Get("127.0.0.1", "/addProxy?" + ConfigQuery(ProxyJson(kProxyPort, 1, "127.0.0.1:1"))).Json()["code"], 1);
  }

  // From the other machine.
  std::string FromClient(const std::vector<Step>& steps) const {
    std::string answer;
    machines_.client->Within([&] { answer = Exchange(TwoMachines::kServerAddress, kProxyPort, steps); });
    return answer;
  }
  Answer ApiFromClient(const std::string& target, const std::multimap<std::string, std::string>& headers = {}) const {
    Answer answer;
    machines_.client->Within(
        [&] { answer = Request(TwoMachines::kServerAddress, CoreInNamespace::kApiPort, "GET", target, headers); });
    return answer;
  }
  std::string WithSecret(const std::string& target) const { return target + "?token=" + core_->Secret(); }

  void SetLanAccess(bool on) const {
    const Answer answer = core_->Get("127.0.0.1", std::string("/setLanAccess?enabled=") + (on ? "true" : "false"));
    ASSERT_EQ(answer.Json()["code"], 1) << answer.body;
    ASSERT_EQ(core_->Get("127.0.0.1", "/getLanAccess").Json()["data"]["enabled"], on);
  }

  TwoMachines machines_;
  std::unique_ptr<CoreInNamespace> core_;
};

TEST_F(LanAccessTest, AnotherMachineIsRefusedWhileLanAccessIsOffAndServedWhenOn) {
  struct Case {
    std::string name;
    std::string request;
    std::size_t want;
    std::string refused;  // the answer's first octets while refused
  };
  const std::vector<Case> proxyCases{
      {"http proxy", kHttpConnect, 12, "HTTP/1.1 401"},
      {"socks5 no authentication", kSocksNoAuth, 2, Octets({0x05, 0xFF})},
      {"socks5 user/password", kSocksUserPass, 2, Octets({0x05, 0xFF})},
  };
  for (const bool on : {false, true, false}) {
    SetLanAccess(on);
    const std::string state = on ? "LAN access on" : "LAN access off";
    for (const Case& c : proxyCases) {
      SCOPED_TRACE(c.name + ", " + state);
      const std::string answer = FromClient({{c.request, c.want}});
      if (on) {
        EXPECT_NE(answer, c.refused);
        EXPECT_FALSE(answer.empty());
      } else {
        EXPECT_EQ(answer, c.refused);
      }
    }
    SCOPED_TRACE(state);
    // SOCKS5 with the client's own provider credentials gets no further than the address allows.
    EXPECT_EQ(FromClient({{kSocksUserPass, 2}, {kSocksCredentials, 2}}),
              on ? Octets({0x05, 0x02, 0x01, 0x00}) : Octets({0x05, 0xFF}));
    // The API: only with the secret, and only while LAN access is on.
    EXPECT_EQ(ApiFromClient("/getProxyList").status, 403);
    EXPECT_EQ(ApiFromClient("/getProxyList", {{"Host", "127.0.0.1"}}).status, 403) << "a loopback Host from afar";
    const Answer withSecret = ApiFromClient(WithSecret("/getProxyList"));
    EXPECT_EQ(withSecret.status, on ? 200 : 403);
    if (on) {
      EXPECT_EQ(withSecret.Json()["code"], 1);
    }
  }
}

TEST_F(LanAccessTest, TheSwitchIsKeptInAllowedClientsAndOtherRoutesLeaveIt) {
  SetLanAccess(true);
  nlohmann::json file = nlohmann::json::parse(core_->ConfigFileText());
  EXPECT_EQ(file["allowed_clients"], nlohmann::json({"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16",
                                                     "100.64.0.0/10", "fc00::/7", "fe80::/10"}));
  SetLanAccess(false);
  file = nlohmann::json::parse(core_->ConfigFileText());
  EXPECT_FALSE(file.contains("allowed_clients")) << file.dump();
  // Other routes keep what the switch wrote.
  SetLanAccess(true);
  ASSERT_EQ(
      core_->Get("127.0.0.1", "/manualChange?config=" + QueryValue(R"({"contact":{"proxies":[]}})")).Json()["code"], 1);
  EXPECT_EQ(core_->Get("127.0.0.1", "/getLanAccess").Json()["data"]["enabled"], true);
  EXPECT_EQ(core_->Get("127.0.0.1", "/setLanAccess?enabled=yes").Json()["msg"], "enabled is invalid");
}

TEST_F(LanAccessTest, HandWrittenAllowedClientsAdmitThatMachineWithoutLanAccess) {
  // Restart the core with a file written before the switch existed.
  core_.reset();
  core_ = std::make_unique<CoreInNamespace>(
      *machines_.server, R"({"proxy_url":"127.0.0.1:1","contact":{"proxies":[]},"allowed_clients":["10.77.0.2/32"]})");
  EXPECT_EQ(core_->Get("127.0.0.1", "/getLanAccess").Json()["data"]["enabled"], false);
  EXPECT_EQ(ApiFromClient(WithSecret("/getProxyList")).status, 200);
  EXPECT_EQ(ApiFromClient("/getProxyList").status, 403);
  // The secret may come as a bearer credential instead, kept out of the URL; a wrong one is no
  // secret at all.
  EXPECT_EQ(ApiFromClient("/getProxyList", {{"Authorization", "Bearer " + core_->Secret()}}).status, 200);
  EXPECT_EQ(ApiFromClient("/getProxyList", {{"Authorization", "bearer " + core_->Secret()}}).status, 200);
  EXPECT_EQ(ApiFromClient("/getProxyList", {{"Authorization", "Bearer " + std::string(64, '0')}}).status, 403);
  EXPECT_EQ(ApiFromClient("/getProxyList", {{"Authorization", core_->Secret()}}).status, 403);
}

TEST_F(LanAccessTest, ThisMachinesNetworkAddressIsThisMachine) {
  // A client on the machine itself, at its network address: served on the proxy port; the API
  // there needs the secret, since a web page could name that address.
  std::string answer;
  Answer api;
  Answer apiWithSecret;
  machines_.server->Within([&] {
    answer = Exchange(TwoMachines::kServerAddress, kProxyPort, {{kSocksNoAuth, 2}});
    api = Request(TwoMachines::kServerAddress, CoreInNamespace::kApiPort, "GET", "/getProxyList");
    apiWithSecret = Request(TwoMachines::kServerAddress, CoreInNamespace::kApiPort, "GET", WithSecret("/getProxyList"));
  });
  EXPECT_EQ(answer, Octets({0x05, 0x00}));
  EXPECT_EQ(api.status, 403);
  EXPECT_EQ(apiWithSecret.status, 200);
}

TEST_F(LanAccessTest, ARefusedClientIsLoggedOnceAMinuteNotPerAttempt) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    EXPECT_EQ(FromClient({{kSocksNoAuth, 2}}), Octets({0x05, 0xFF}));
    EXPECT_EQ(FromClient({{kHttpConnect, 12}}), "HTTP/1.1 401");
    EXPECT_EQ(ApiFromClient(WithSecret("/getProxyList")).status, 403);
  }
  const std::string output = core_->Output();
  EXPECT_EQ(CountOf(output, "proxy port refused client 10.77.0.2]"), 1) << output;
  EXPECT_EQ(CountOf(output, "control API refused client 10.77.0.2]"), 1) << output;
  EXPECT_EQ(CountOf(output, "| 10.77.0.2 |"), 0) << "no request line per refused attempt";
  EXPECT_EQ(output.find(core_->Secret()), std::string::npos) << "the secret is never logged";
}

}  // namespace
}  // namespace qor::Api
