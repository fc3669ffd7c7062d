// proxy.json through crashes: the core is killed (SIGKILL) at a random moment of a burst of
// control-API changes, again and again in the same directory. Each time the file must be whole
// JSON equal to the state before or after one change of the burst, and the next start must serve
// what it holds, with no temporary file of an interrupted save left beside it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

#include "support/bin_path.h"
#include "support/child_process.h"
#include "support/loopback_ports.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test_support::BinPath;
using test_support::ChildProcess;
using test_support::FreePortRun;
using test_support::ReadFile;
using test_support::TempDir;

constexpr int kRestarts = 50;
constexpr int kBurst = 40;
constexpr std::size_t kProxyPorts = 6;

// The parts of each stored proxy that the changes here vary, in list order.
json Projected(const json& proxies) {
  json out = json::array();
  if (!proxies.is_array()) return out;
  for (const json& proxy : proxies) {
    out.push_back({{"index", proxy.value("index", 0)},
                   {"name", proxy.value("name", "")},
                   {"country", proxy.value("country", "")},
                   {"port", proxy.value("port", 0)}});
  }
  return out;
}

// One request of the burst and the projected list it leaves behind.
struct Change {
  std::string path;
  httplib::Params params;
  json after;
};

json Record(const json& proxy) {
  return {{"index", proxy["index"]},     {"name", proxy["name"]}, {"zone", "resi"},
          {"country", proxy["country"]}, {"port", proxy["port"]}, {"multiply", 1},
          {"proxy_url", "127.0.0.1:9"}};
}

// An add on a port no proxy holds, a change of a stored proxy or a delete of one, drawn at random
// among those possible.
Change NextChange(const json& before, const std::vector<std::int64_t>& ports, int serial, std::mt19937& random) {
  std::vector<std::int64_t> free;
  std::int64_t next_index = 1;
  for (const std::int64_t port : ports) {
    bool held = false;
    for (const json& proxy : before) held = held || proxy["port"] == port;
    if (!held) free.push_back(port);
  }
  for (const json& proxy : before) next_index = std::max(next_index, proxy["index"].get<std::int64_t>() + 1);
  const std::string name = "c" + std::to_string(serial);
  const int kind = before.empty() ? 0
                   : free.empty() ? 1 + static_cast<int>(random() % 2)
                                  : static_cast<int>(random() % 3);
  json after = before;
  if (kind == 0) {
    const json added = {
        {"index", next_index}, {"name", name}, {"country", "us"}, {"port", free[random() % free.size()]}};
    after.push_back(added);
    return {"/addProxy", {{"config", Record(added).dump()}}, after};
  }
  const std::size_t at = random() % before.size();
  if (kind == 1) {
    after[at]["name"] = name;
    after[at]["country"] = serial % 2 ? "de" : "jp";
    return {"/changeProxy", {{"config", Record(after[at]).dump()}}, after};
  }
  after.erase(after.begin() + static_cast<std::ptrdiff_t>(at));
  return {"/deleteProxy", {{"index", "[" + before[at]["index"].dump() + "]"}}, after};
}

// The proxies the core lists, once it answers (within 15 seconds).
std::optional<json> ListedProxies(std::int64_t api_port) {
  httplib::Client client("127.0.0.1", static_cast<int>(api_port));
  client.set_connection_timeout(1s);
  for (int i = 0; i < 750; ++i) {
    if (auto answer = client.Get("/getProxyDetailList")) {
      const json envelope = json::parse(answer->body, nullptr, false);
      if (envelope.is_object() && envelope.value("code", 0) == 1) {
        return Projected(envelope["data"]["contact"]["proxies"]);
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

// Sends the changes one after another until one gets no answer, as from a script.
class Burst {
 public:
  Burst(std::int64_t api_port, std::vector<Change> changes)
      : changes_(std::move(changes)), thread_([this, api_port] { Run(api_port); }) {}
  ~Burst() { Join(); }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  int Sent() const { return sent_; }
  int Answered() const { return answered_; }
  const std::string& Refusal() const { return refusal_; }

 private:
  void Run(std::int64_t api_port) {
    httplib::Client client("127.0.0.1", static_cast<int>(api_port));
    client.set_connection_timeout(1s);
    client.set_read_timeout(5s);
    for (const Change& change : changes_) {
      ++sent_;
      auto answer = client.Get(change.path, change.params, httplib::Headers{});
      if (!answer) return;  // killed
      const json envelope = json::parse(answer->body, nullptr, false);
      if (!envelope.is_object() || envelope.value("code", 0) != 1) {
        refusal_ = change.path + ": " + answer->body;
        return;
      }
      ++answered_;
    }
  }

  const std::vector<Change> changes_;
  std::atomic<int> sent_{0};
  std::atomic<int> answered_{0};
  std::string refusal_;  // read after Join
  std::thread thread_;
};

// The core's proxy.json under the scratch directory it runs in.
fs::path ConfigFile(const TempDir& dir) { return dir.path() / "config/crash/proxy.json"; }

std::ptrdiff_t ConfigDirEntries(const TempDir& dir) {
  const fs::path config_dir = ConfigFile(dir).parent_path();
  return std::distance(fs::directory_iterator(config_dir), fs::directory_iterator());
}

TEST(ConfigCrashTest, KilledInTheMiddleOfChangesTheFileIsAlwaysOneWholeStateThatTheNextStartServes) {
  TempDir dir;
  // The API keeps its port through the restarts; the proxies take the others. The run lies below
  // the ports the system hands to outgoing connections, so none of those takes a proxy's port while
  // the proxy is away from it.
  const int first_port = FreePortRun(static_cast<int>(kProxyPorts) + 1);
  const std::int64_t api_port = first_port + static_cast<int>(kProxyPorts);
  std::vector<std::int64_t> proxy_ports;
  for (std::size_t i = 0; i < kProxyPorts; ++i) proxy_ports.push_back(first_port + static_cast<int>(i));
  std::mt19937 random(std::random_device{}());
  json state = json::array();  // what the file holds, as the last restart found it
  std::chrono::steady_clock::duration burst_length{};
  int killed_mid_burst = 0;

  // Run 0 lets its burst finish, to time it; every later run is killed somewhere inside it.
  for (int run = 0; run <= kRestarts; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ChildProcess core({.args = {BinPath("qor-core").string(), "crash", "secret", std::to_string(api_port)},
                       .dir = dir.path(),
                       .out = test_support::ToFile(dir.path() / "stdout.txt"),
                       .err = test_support::WithOutput()});
    ASSERT_TRUE(core.Started());
    const std::optional<json> listed = ListedProxies(api_port);
    ASSERT_TRUE(listed) << ReadFile(dir.path() / "stdout.txt");
    ASSERT_EQ(*listed, state) << "the start serves what the file held";
    ASSERT_EQ(ConfigDirEntries(dir), 1) << "a start clears the temporary files that earlier kills left";

    std::vector<Change> changes;
    std::vector<json> states{state};
    for (int i = 0; i < kBurst; ++i) {
      changes.push_back(NextChange(states.back(), proxy_ports, run * kBurst + i, random));
      states.push_back(changes.back().after);
    }
    const auto started = std::chrono::steady_clock::now();
    Burst burst(api_port, std::move(changes));
    if (run == 0) {
      burst.Join();
      burst_length = std::chrono::steady_clock::now() - started;
    } else {
      std::this_thread::sleep_for(std::uniform_int_distribution<std::int64_t>(0, burst_length.count())(random) *
                                  std::chrono::steady_clock::duration(1));
    }
    core.Signal(SIGKILL);
    core.Wait(10s);
    burst.Join();
    ASSERT_EQ(burst.Refusal(), "");
    if (burst.Answered() > 0 && burst.Answered() < kBurst) ++killed_mid_burst;

    const std::string text = ReadFile(ConfigFile(dir));
    const json file = json::parse(text, nullptr, false);
    ASSERT_TRUE(file.is_object() && file.contains("contact")) << "not a whole configuration: " << text;
    const json stored = Projected(file["contact"]["proxies"]);
    // The change in flight when the kill came may or may not have reached the file.
    const int answered = burst.Answered();
    const bool before_it = stored == states[answered];
    const bool after_it = burst.Sent() > answered && stored == states[answered + 1];
    ASSERT_TRUE(before_it || after_it) << "answered " << answered << " of " << burst.Sent() << ", file: " << text;
    state = stored;
  }
  EXPECT_GE(killed_mid_burst, kRestarts / 2) << "most kills should land inside a burst";
}

}  // namespace
}  // namespace qor
