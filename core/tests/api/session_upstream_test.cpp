// A session change reaches the upstream: through the provider simulator, the next connection on a
// changed port carries a new session id in its upstream user name; unchanged ports keep theirs.
#include <gtest/gtest.h>

#include "core_process.h"
#include "proxy_requests.h"
#include "support/simulator_process.h"

namespace qor::Api {
namespace {

using nlohmann::json;
using namespace testing;

TEST(SessionUpstreamTest, AChangedSessionIsSeenInTheNextUpstreamName) {
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  CoreProcess core("demo", "demo-pass-2024");
  const std::int64_t base = FreePortRun(2);
  const json added = AddProxy(core, {{"zone", "resi"},
                                     {"country", "us"},
                                     {"session_time", 10},
                                     {"ip_type", 2},
                                     {"port", base},
                                     {"multiply", 2},
                                     {"proxy_url", sim.UpstreamAddress()}});
  ASSERT_EQ(added["code"], 1) << added;

  const auto session_on = [](std::int64_t port) {
    const json report = EchoThroughProxy(port);
    EXPECT_TRUE(report.is_object()) << "no answer through port " << port;
    return report.is_object() ? report.value("session", std::string()) : std::string();
  };
  const json success = {{"code", 1}, {"data", "success"}, {"msg", "ok"}};

  const std::string first = session_on(base);
  const std::string other = session_on(base + 1);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, other);
  EXPECT_EQ(session_on(base), first);  // sticky until changed

  EXPECT_EQ(core.Envelope("/changeSession?port=" + QueryValue("[" + std::to_string(base) + "]")), success);
  const std::string second = session_on(base);
  EXPECT_NE(second, first);
  EXPECT_EQ(session_on(base + 1), other);

  const json logins = sim.Logins();
  ASSERT_TRUE(logins.is_array() && !logins.empty());
  const std::string name = logins.back()["username"];
  EXPECT_EQ(name.rfind("demo-zone-resi-rg-us-", 0), 0u) << name;
  EXPECT_NE(name.find("-" + other + "-"), std::string::npos) << name;

  EXPECT_EQ(core.Envelope("/changeSession?index=1"), success);
  EXPECT_NE(session_on(base), second);
  EXPECT_NE(session_on(base + 1), other);
}

}  // namespace
}  // namespace qor::Api
