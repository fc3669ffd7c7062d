// Close ends what Start opened: the ports are free, live tunnels end, and a second Start for
// another account serves that account alone on the same port numbers, through the provider
// simulator's upstream.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "qor/core.h"
#include "support/loopback_ports.h"
#include "support/simulator_process.h"
#include "support/temp_dir.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test_support::Accepts;
using test_support::FreePortRun;
using test_support::SimulatorProcess;
using test_support::TempDir;

// A client connection to a proxy port, read with a bound.
class Client {
 public:
  explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Send(const std::string& text) {
    return connected_ && ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What arrives until `done` says the text is whole, the stream ends or `bound` passes.
  template <class Done>
  std::string Receive(Done done, std::chrono::milliseconds bound = 10s) {
    std::string text;
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done(text)) {
      if (!WaitReadable(until)) break;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }
  // Whether the stream ends (end of stream or reset) within `bound`, with nothing else arriving.
  bool EndsWithin(std::chrono::milliseconds bound) {
    if (!WaitReadable(std::chrono::steady_clock::now() + bound)) return false;
    char octet = 0;
    return ::recv(fd_, &octet, 1, 0) <= 0;
  }

 private:
  bool WaitReadable(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd look{fd_, POLLIN, 0};
    return ::poll(&look, 1, static_cast<int>(left.count())) == 1;
  }

  int fd_;
  bool connected_ = false;
};

bool HeadDone(const std::string& text) { return text.find("\r\n\r\n") != std::string::npos; }

// A whole answer whose body has the length its head names.
bool AnswerDone(const std::string& text) {
  const std::size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  const std::size_t field = text.find("Content-Length: ");
  if (field == std::string::npos || field > end) return false;
  return text.size() - (end + 4) >= std::stoul(text.substr(field + 16));
}

// The IP-echo host's report through a tunnel opened on `client`: the connection the report was
// made for (account, session, exit IP). Null when the tunnel or the report failed.
json EchoThroughTunnel(Client& client) {
  if (!client.Send("CONNECT ip.sim:80 HTTP/1.1\r\nHost: ip.sim:80\r\n\r\n")) return nullptr;
  if (client.Receive(HeadDone).find(" 200 ") == std::string::npos) return nullptr;
  if (!client.Send("GET / HTTP/1.1\r\nHost: ip.sim\r\n\r\n")) return nullptr;
  const std::string answer = client.Receive(AnswerDone);
  const std::size_t body = answer.find("\r\n\r\n");
  if (body == std::string::npos) return nullptr;
  json report = json::parse(answer.substr(body + 4), nullptr, false);
  return report.is_discarded() ? nullptr : report;
}

json ApiGet(int api_port, const std::string& target) {
  httplib::Client client("127.0.0.1", api_port);
  client.set_read_timeout(10s);
  const auto answer = client.Get(target);
  return answer ? json::parse(answer->body, nullptr, false) : json(nullptr);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10s) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Start for `account` in this process on a thread of its own, until Close.
class CoreRun {
 public:
  CoreRun(const std::string& account, const std::string& password, int api_port)
      : finished_(std::async(std::launch::async, [=] {
          Start(account.data(), account.size(), password.data(), password.size(), api_port);
        })) {}
  bool Returned(std::chrono::milliseconds bound = 10s) {
    return finished_.wait_for(bound) == std::future_status::ready;
  }

 private:
  std::future<void> finished_;
};

// The account's proxy.json: one sticky proxy per port, indexes from 1, through `upstream`.
void WriteProxies(const fs::path& dir, const std::string& account, const std::string& upstream,
                  const std::vector<int>& ports) {
  json proxies = json::array();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    proxies.push_back({{"index", i + 1},
                       {"name", "p" + std::to_string(i + 1)},
                       {"zone", "resi"},
                       {"country", "us"},
                       {"session_time", 10},
                       {"ip_type", 2},
                       {"port", ports[i]},
                       {"multiply", 1}});
  }
  fs::create_directories(dir / "config" / account);
  std::ofstream(dir / "config" / account / "proxy.json") << json{
      {"proxy_url", upstream},
      {"proxy_service_type", "http"},
      {"proxy_name", "TcpProxy"},
      {"contact", {{"proxies", proxies}}}}.dump();
}

TEST(SignOutTest, CloseEndsTheRunAndTheNextAccountServesAlone) {
  TempDir dir;
  const fs::path accounts = dir.path() / "accounts.json";
  std::ofstream(accounts) << R"({"accounts":[)"
                             R"({"username":"demo","password":"demo-pass-2024","balance":100},)"
                             R"({"username":"other","password":"other-pass-2024","balance":100}]})";
  SimulatorProcess sim({"--accounts", accounts.string()});
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  const int base = FreePortRun(3);
  const int first = base;
  const int second = base + 1;
  const int api = base + 2;
  WriteProxies(dir.path(), "demo", sim.UpstreamAddress(), {first, second});
  WriteProxies(dir.path(), "other", sim.UpstreamAddress(), {first, second});
  fs::current_path(dir.path());

  CoreRun demo("demo", "demo-pass-2024", api);
  ASSERT_TRUE(WaitUntil([&] { return Accepts(first) && Accepts(second) && Accepts(api); }));
  Client tunnelOne(first);
  Client tunnelTwo(second);
  const json before = EchoThroughTunnel(tunnelOne);
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(before["account"], "demo");
  ASSERT_TRUE(EchoThroughTunnel(tunnelTwo).is_object());

  const auto closing = std::chrono::steady_clock::now();
  Close();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 3s) << "Close waits for the run, boundedly";
  // The run has ended when Close returns; Start itself returns a moment later on its own thread.
  EXPECT_TRUE(demo.Returned(1s)) << "Start returns once Close has ended the run";
  for (const int port : {first, second, api}) EXPECT_FALSE(Accepts(port)) << "still open: " << port;
  EXPECT_TRUE(tunnelOne.EndsWithin(1s));
  EXPECT_TRUE(tunnelTwo.EndsWithin(1s));

  sim.ClearLogins();
  CoreRun other("other", "other-pass-2024", api);
  ASSERT_TRUE(WaitUntil([&] { return Accepts(first) && Accepts(second) && Accepts(api); }));
  Client tunnel(first);
  const json served = EchoThroughTunnel(tunnel);
  ASSERT_TRUE(served.is_object());
  EXPECT_EQ(served["account"], "other");
  const json logins = sim.Logins();
  ASSERT_EQ(logins.size(), 1u) << logins;
  EXPECT_EQ(logins[0]["username"].get<std::string>().rfind("other-zone-resi-rg-us-sn-", 0), 0u) << logins;

  // The new API acts on what serves: a new session on the port, then the proxy's port closed.
  const json success = {{"code", 1}, {"data", "success"}, {"msg", "ok"}};
  EXPECT_EQ(ApiGet(api, "/changeSession?index=1"), success);
  Client switched(first);
  const json after = EchoThroughTunnel(switched);
  ASSERT_TRUE(after.is_object());
  EXPECT_NE(after["session"], served["session"]);
  EXPECT_EQ(ApiGet(api, "/deleteProxy?index=%5B1%5D")["code"], 1);
  EXPECT_FALSE(Accepts(first));
  EXPECT_TRUE(Accepts(second));

  Close();
  EXPECT_TRUE(other.Returned(1s));
  EXPECT_FALSE(Accepts(second));
}

}  // namespace
}  // namespace qor
