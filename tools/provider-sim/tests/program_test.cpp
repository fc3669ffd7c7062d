// The provider-sim program as scripts start it: one JSON line naming its endpoints, then service
// until SIGTERM.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "sim_fixture.h"
#include "support/bin_path.h"
#include "support/child_process.h"
#include "support/simulator_process.h"

namespace provsim {
namespace {

// The program's exit status when started with `args` alone.
int ExitStatus(const std::vector<std::string>& args) {
  std::vector<std::string> words{qor::test_support::BinPath("provider-sim").string()};
  words.insert(words.end(), args.begin(), args.end());
  qor::test_support::ChildProcess child({.args = words, .out = qor::test_support::Discard()});
  // No time limit is set, so pass only arguments that make the program end by itself; one that
  // starts serving would block the test.
  return child.Wait(qor::test_support::kNoLimit);
}

TEST(Program, PrintsItsEndpointsServesAndStopsOnSigterm) {
  qor::test_support::SimulatorProcess sim;
  // A program that did not come up ends the test here, before its endpoints are read.
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  nlohmann::json endpoints = sim.Endpoints();
  for (const char* key : {"account_service", "web_api", "upstream", "continents", "admin", "demo_account"}) {
    EXPECT_TRUE(endpoints.contains(key)) << key;
  }
  EXPECT_EQ(endpoints["demo_account"], "demo");
  EXPECT_EQ(endpoints["upstream"]["http"].size(), 4u);
  // Both protocols list the same addresses, so each upstream port has to tell SOCKS5 from HTTP by
  // itself.
  EXPECT_EQ(endpoints["upstream"]["socks5"], endpoints["upstream"]["http"]);

  httplib::Client client(endpoints["account_service"].get<std::string>());
  auto login = client.Post("/api/login", test::AppHeaders(),
                           httplib::Params{{"username", "demo"}, {"password", "demo-pass-2024"}});
  ASSERT_TRUE(login);
  EXPECT_EQ(nlohmann::json::parse(login->body)["code"], 1);

  // A requested stop ends with 0, unlike the 1 for a taken port and the 2 for a bad option below.
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(Program, FailsWhenAPortIsTaken) {
  std::uint16_t taken = 0;
  // The holder keeps listening until the program has exited. The other ports are 0, so that only
  // the account port can be the cause of the failure.
  const int holder = test::ListenOnFreeLoopbackPort(taken);
  EXPECT_EQ(ExitStatus({"--account-port", std::to_string(taken), "--web-port", "0", "--upstream-port", "0"}), 1);
  close(holder);
}

TEST(Program, RejectsUnknownOptions) { EXPECT_EQ(ExitStatus({"--no-such-option"}), 2); }

}  // namespace
}  // namespace provsim
