// Concurrent requests against a running qor-core: adds from several threads, and a soak of mixed
// requests while traffic flows through the proxy ports to the provider simulator's upstream.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <set>
#include <thread>

#include "core_process.h"
#include "proxy_requests.h"
#include "support/simulator_process.h"

namespace qor::Api {
namespace {

using nlohmann::json;
using namespace testing;

// Every stored proxy listens on exactly its range, accepts there, and the file says the same.
void ExpectFileListenersAndListAgree(const CoreProcess& core) {
  ExpectFileMatchesDetailList(core);
  // Built in the shape PortList returns, from index as text to array of ports. A stored proxy with
  // index 2, port 10003 and multiply 3 gives "2": [10003, 10004, 10005].
  json expected_ports = json::object();
  std::set<std::int64_t> indexes;
  for (const json& proxy : StoredProxies(core)) {
    const std::int64_t index = proxy["index"];
    EXPECT_TRUE(indexes.insert(index).second) << "index " << index << " stored twice";
    json ports = json::array();
    for (std::int64_t port = proxy["port"];
         port < proxy["port"].get<std::int64_t>() + proxy["multiply"].get<std::int64_t>(); ++port) {
      ports.push_back(port);
      EXPECT_TRUE(Accepts(port)) << port;
    }
    expected_ports[std::to_string(index)] = ports;
  }
  // Compares the whole object, so a range the core lists without a stored proxy fails as well as a
  // missing one.
  EXPECT_EQ(PortList(core, "-1"), expected_ports);
}

TEST(ConcurrencyTest, ConcurrentAddsNeverShareAnIndexOrAPort) {
  // Declared before the core, so it is destroyed after it: the lock is held for as long as the
  // core may own ports.
  AutoPortRangeLock auto_ports;
  CoreProcess core;
  constexpr int kThreads = 8;
  constexpr int kAddsEach = 5;
  // Sized in advance so that the threads need no lock: each writes only its own slots. Thread 2
  // with i = 3 writes slot 2 * 5 + 3 = 13. The answers are read only after all threads are joined.
  std::vector<json> answers(kThreads * kAddsEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined in this scope.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kAddsEach; ++i) {
        answers[t * kAddsEach + i] = AddProxy(core, {{"multiply", 3}, {"proxy_url", "upstream.test"}});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::int64_t> indexes;
  std::set<std::int64_t> ports;
  for (const json& answer : answers) {
    ASSERT_EQ(answer["code"], 1) << answer;
    EXPECT_TRUE(indexes.insert(answer["data"]["index"].get<std::int64_t>()).second) << answer;
    for (std::int64_t port = answer["data"]["port"]; port < answer["data"]["port"].get<std::int64_t>() + 3; ++port) {
      EXPECT_TRUE(ports.insert(port).second) << "port " << port << " given twice";
    }
  }
  // The 40 indexes are already known to differ, so a smallest of 1 and a largest of 40 leave no
  // room for a gap.
  EXPECT_EQ(*indexes.begin(), 1);
  EXPECT_EQ(*indexes.rbegin(), kThreads * kAddsEach);
  ExpectFileListenersAndListAgree(core);
}

// One worker's own proxies, which only it changes or deletes.
struct OwnProxy {
  std::int64_t index;
  std::int64_t port;
  std::int64_t multiply;
};

TEST(ConcurrencyTest, SoakOfMixedRequestsWithTrafficFlowing) {
  AutoPortRangeLock auto_ports;
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  CoreProcess core("demo", "demo-pass-2024");
  // The four proxies made from this are the first in a fresh core, and the workers count on them
  // having indexes 1 to 4. No worker deletes or reconfigures them; their sessions alone are
  // changed.
  const json traffic_proxy = {
      {"multiply", 2}, {"zone", "resi"}, {"session_time", 5}, {"proxy_url", sim.UpstreamAddress()}};
  std::vector<std::int64_t> traffic_ports;
  for (int i = 0; i < 4; ++i) {
    const json added = AddProxy(core, traffic_proxy);
    ASSERT_EQ(added["code"], 1) << added;
    traffic_ports.push_back(added["data"]["port"]);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> echoes{0};
  std::vector<std::thread> traffic;
  for (int t = 0; t < 2; ++t) {
    traffic.emplace_back([&, t] {
      // Starting at t puts the two threads on different ports at first; each then goes round all
      // four.
      for (std::size_t n = t; !stop; ++n) {
        // A failed echo is not an error in itself, as only the total is checked, and only for
        // being above zero.
        if (EchoThroughProxy(traffic_ports[n % traffic_ports.size()]).is_object()) ++echoes;
      }
    });
  }

  constexpr int kWorkers = 8;
  constexpr int kRequestsEach = 25;  // 200 in all
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::deque<OwnProxy> own;
      for (int i = 0; i < kRequestsEach; ++i) {
        // Stays within 1 to 4, the traffic proxies: w = 3 and i = 6 give 1 + 9 % 4 = 2.
        const std::int64_t traffic_index = 1 + (w + i) % 4;
        json answer;
        // Each worker enters the cycle of eight at a different case, so different kinds of request
        // meet. Its 25 requests make three full rounds and one more.
        switch ((w + i) % 8) {
          case 0:
          case 1: {
            const std::int64_t multiply = 1 + i % 3;
            answer = AddProxy(core, {{"multiply", multiply}, {"proxy_url", sim.UpstreamAddress()}});
            // Only a proxy that was really added is remembered; a failed add is reported by the
            // check after the switch.
            if (answer["code"] == 1) own.push_back({answer["data"]["index"], answer["data"]["port"], multiply});
            break;
          }
          case 2:
            // With nothing of its own to delete, the worker sends a read instead, so the number of
            // requests stays the same.
            if (own.empty()) {
              answer = core.Envelope("/getProxyList");
            } else {
              // Deletes the worker's oldest proxy, while changes go to its newest. The index
              // travels as a JSON array, such as [7], percent-encoded.
              answer = core.Envelope("/deleteProxy?index=" + QueryValue(json::array({own.front().index}).dump()));
              own.pop_front();
            }
            break;
          case 3:
            if (own.empty()) {
              answer = core.Envelope("/getProxyDetailList");
            } else {
              const OwnProxy& p = own.back();
              answer = ChangeProxy(core, {{"index", p.index},
                                          {"port", p.port},
                                          {"multiply", p.multiply},
                                          {"name", "w" + std::to_string(w) + "-" + std::to_string(i)},
                                          {"proxy_url", sim.UpstreamAddress()}});
            }
            break;
          case 4:
            answer = core.Envelope("/changeSession?index=" + std::to_string(traffic_index));
            break;
          case 5: {
            // This answer is plain text rather than an envelope with a code, so it is checked here
            // and "continue" skips the common check.
            const Answer lines = core.Get("/extract?index=" + std::to_string(traffic_index));
            EXPECT_EQ(lines.body.rfind("127.0.0.1:", 0), 0u) << lines.body;
            continue;
          }
          case 6:
            answer = core.Envelope("/getPortList?index=-1");
            break;
          default:
            answer = core.Envelope("/changeSession?port=" + QueryValue(json::array({traffic_ports[w % 4]}).dump()));
            break;
        }
        EXPECT_EQ(answer["code"], 1) << answer;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Set only after the workers are done, so that traffic flows during all their requests. The
  // traffic threads loop until they see it, so joining them earlier would never return.
  stop = true;
  for (std::thread& t : traffic) t.join();

  RecordProperty("echoes", echoes.load());
  EXPECT_GT(echoes.load(), 0) << "no traffic reached the upstream";
  ExpectFileListenersAndListAgree(core);
}

}  // namespace
}  // namespace qor::Api
