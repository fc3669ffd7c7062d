// qor-core's options form against the real program and the provider simulator: each way of
// giving the password signs the upstream requests with it and keeps it out of the process list;
// the data, log and client-access options do what they say.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "config/lan_access.h"
#include "core_process.h"
#include "proxy_requests.h"
#include "support/bin_path.h"
#include "support/read_file.h"
#include "support/today.h"
#include "support/simulator_process.h"

namespace qor::Api {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using nlohmann::json;
using test_support::ReadFile;
using test_support::TodayDigits;

constexpr const char* kAccount = "demo";
// Also the text searched for in the core's command line, so it must not occur in any other
// argument, such as a path.
constexpr const char* kPassword = "demo-pass-2024";

// A file holding `text`, with the permission bits `mode`.
fs::path WriteFile(const fs::path& path, const std::string& text, mode_t mode) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the mode is set. Writing to an existing path replaces its content, so a loop can
  // reuse one name with different modes.
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

// qor-core --user demo --api-port N `more`, run in `dir`; standard input from `input` when given
// (through a shell that execs the core, so the process keeps only the core's words).
test_support::Launch CoreLaunch(const TempDir& dir, std::int64_t api, const std::vector<std::string>& more,
                                const std::optional<fs::path>& input = std::nullopt) {
  std::vector<std::string> core{test_support::BinPath("qor-core").string(), "--user", kAccount, "--api-port",
                                std::to_string(api)};
  core.insert(core.end(), more.begin(), more.end());
  std::vector<std::string> args = core;
  if (input) {
    // The final "sh" becomes $0 of the shell's script, so "$@" expands to the core's words alone,
    // each kept whole. Because of exec the process id the test holds is the core's, which both the
    // signals and the look into /proc rely on.
    args = {"/bin/sh", "-c", "exec \"$@\" < " + input->string(), "sh"};
    args.insert(args.end(), core.begin(), core.end());
  }
  return {.args = args,
          .dir = dir.path(),
          .out = test_support::ToFile(dir.path() / "out.txt"),
          .err = test_support::ToFile(dir.path() / "err.txt")};
}

// Tries up to 500 times with 20 ms between tries, so at least 10 seconds pass before it gives up
// on a running core. A core that has exited ends the wait at once. While nothing listens yet,
// Request gives status 0, which counts as "not yet".
bool ApiServes(ChildProcess& core, std::int64_t api) {
  for (int i = 0; i < 500 && !core.HasExited(); ++i) {
    if (Request(api, "GET", "/getProxyList").status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

enum class PasswordForm { Environment, File, StandardInput };

class PasswordFormTest : public ::testing::TestWithParam<PasswordForm> {};

TEST_P(PasswordFormTest, SignsTheUpstreamRequestsAndStaysOutOfTheProcessList) {
  test_support::SimulatorProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Problem();
  TempDir dir;
  // Written for all three forms, though only two read it. The newline at the end must not become
  // part of the password, or the upstream would not admit the account.
  const fs::path file = WriteFile(dir.path() / "password", std::string(kPassword) + "\n", 0600);
  const std::int64_t api = FreePort();
  std::vector<std::string> more;
  std::optional<fs::path> input;
  switch (GetParam()) {
    // The core gets the variable from the test's own environment, so it has to be set before the
    // launch. It is removed right after, or the later forms would find a password there and could
    // pass without their own option.
    case PasswordForm::Environment:
      ::setenv("QOR_PASSWORD", kPassword, 1);
      break;
    case PasswordForm::File:
      more = {"--password-file", file.string()};
      break;
    case PasswordForm::StandardInput:
      more = {"--password-stdin"};
      input = file;
      break;
  }
  ChildProcess core(CoreLaunch(dir, api, more, input));
  ::unsetenv("QOR_PASSWORD");
  ASSERT_TRUE(ApiServes(core, api)) << ReadFile(dir.path() / "err.txt");

  const std::int64_t port = FreePortRun(1);  // proxy ports lie at or below 60000
  const json added = Request(api, "GET", "/addProxy?" + ConfigQuery(ProxyJson(port, 1, sim.UpstreamAddress()))).Json();
  ASSERT_EQ(added["code"], 1) << added;
  const json report = EchoThroughProxy(port);
  ASSERT_TRUE(report.is_object()) << "the simulator admitted the account with this password";
  EXPECT_EQ(report["account"], kAccount);

  // The arguments in cmdline are separated by NUL bytes; std::string::find searches past them, as
  // the string knows its length. Finding --api-port first shows that the text is really the
  // core's: an empty read would let the password check pass for nothing.
  const std::string words = ReadFile("/proc/" + std::to_string(core.Pid()) + "/cmdline");
  EXPECT_NE(words.find("--api-port"), std::string::npos) << "the core's own command line";
  EXPECT_EQ(words.find(kPassword), std::string::npos);
  EXPECT_EQ(core.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, PasswordFormTest,
                         ::testing::Values(PasswordForm::Environment, PasswordForm::File, PasswordForm::StandardInput),
                         [](const auto& test) {
                           switch (test.param) {
                             case PasswordForm::Environment:
                               return "Environment";
                             case PasswordForm::File:
                               return "File";
                             case PasswordForm::StandardInput:
                               return "StandardInput";
                           }
                           // None of the three enumerators gets here; it gives the lambda a value
                           // on the path after the switch.
                           return "";
                         });

TEST(PasswordFileTest, AFileOthersCanReadIsRefused) {
  TempDir dir;
  // One extra bit each: 0640 lets the group read and 0604 lets everyone else read, so each bit
  // must cause the refusal alone. The other tests use 0600, which is accepted.
  for (const mode_t mode : {0640, 0604}) {
    const fs::path file = WriteFile(dir.path() / "password", kPassword, mode);
    ChildProcess core(CoreLaunch(dir, FreePort(), {"--password-file", file.string()}));
    // The core has to end by itself, with exit status 2. The check on the config directory further
    // down shows that it refuses before it stores anything.
    EXPECT_EQ(core.Wait(std::chrono::seconds(10)), 2) << std::oct << mode;
    EXPECT_NE(ReadFile(dir.path() / "err.txt").find("is readable by others"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "config"));
  }
}

// Two runs share one data directory: the first stores the LAN networks as allowed clients, the
// second has to replace them.
TEST(DataAndLogOptionsTest, TheDataDirHoldsTheStateAndLogsGoWhereAsked) {
  TempDir dir;
  const fs::path file = WriteFile(dir.path() / "password", kPassword, 0600);
  // Neither level exists yet, so the core must create both "state" and "core".
  const fs::path data = dir.path() / "state" / "core";
  {
    const std::int64_t api = FreePort();
    ChildProcess core(CoreLaunch(dir, api,
                                 {"--password-file", file.string(), "--data-dir", data.string(), "--log-dir",
                                  (dir.path() / "logs").string(), "--allow-lan"}));
    ASSERT_TRUE(ApiServes(core, api)) << ReadFile(dir.path() / "err.txt");
    EXPECT_EQ(core.Stop(), 0);
  }
  // The mask keeps the nine permission bits and drops the set-id and sticky bits, so the
  // comparison is with exactly 0700.
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all) << "made for the owner alone";
  EXPECT_TRUE(fs::exists(data / "api_secret"));
  const json stored = json::parse(ReadFile(data / "config" / kAccount / "proxy.json"));
  EXPECT_EQ(stored["allowed_clients"], json(Proxy::LanNetworks()));
  EXPECT_NE(ReadFile(dir.path() / "logs" / ("qor-core." + TodayDigits() + ".log")).find(" [RunInLocal....]"),
            std::string::npos);

  // For a service manager: every line on standard error (without this option, info lines go to
  // the file alone).
  // An allow-list of its own replaces the list.
  const std::int64_t api = FreePort();
  // Starts from the file the first run left, with the LAN networks in it. The check for equality
  // with just the two given networks would fail if they were added to the old list.
  ChildProcess core(CoreLaunch(dir, api,
                               {"--password-file", file.string(), "--data-dir", data.string(), "--log-stderr",
                                "--allowed-clients", "192.168.1.0/24,2001:db8::/32"}));
  ASSERT_TRUE(ApiServes(core, api));
  EXPECT_EQ(core.Stop(), 0);
  EXPECT_NE(ReadFile(dir.path() / "err.txt").find("[INFO][server.cpp:"), std::string::npos);
  EXPECT_EQ(json::parse(ReadFile(data / "config" / kAccount / "proxy.json"))["allowed_clients"],
            json({"192.168.1.0/24", "2001:db8::/32"}));
}

TEST(RequestLogSizeOptionTest, SetsTheCapacityOrSwitchesTheLogOff) {
  TempDir dir;
  const fs::path file = WriteFile(dir.path() / "password", kPassword, 0600);
  // Size 0 turns the log off but still reports a capacity of 1000; size 25 turns it on with that
  // capacity. The order matters: the run with "0" adds the proxy whose log both runs ask for.
  const std::vector<std::pair<std::string, json>> cases = {
      {"0", {{"enabled", false}, {"capacity", 1000}}},
      {"25", {{"enabled", true}, {"capacity", 25}}},
  };
  for (const auto& [size, setting] : cases) {
    SCOPED_TRACE(size);
    const std::int64_t api = FreePort();
    ChildProcess core(CoreLaunch(dir, api, {"--password-file", file.string(), "--request-log-size", size}));
    ASSERT_TRUE(ApiServes(core, api)) << ReadFile(dir.path() / "err.txt");
    // The first run stores proxy 1, which the second loads.
    if (size == "0") {
      ASSERT_EQ(Request(api, "GET", "/addProxy?" + ConfigQuery(ProxyJson(FreePortRun(1), 1))).Json()["code"], 1);
    }
    const json log = Request(api, "GET", "/getRequestLog?index=1").Json()["data"];
    EXPECT_EQ(log["enabled"], setting["enabled"]) << log;
    EXPECT_EQ(log["capacity"], setting["capacity"]);
    EXPECT_EQ(core.Stop(), 0);
  }
  // 10001 is refused like an unreadable-by-rule password file: the core ends by itself with status
  // 2 and never serves.
  ChildProcess refused(CoreLaunch(dir, FreePort(), {"--password-file", file.string(), "--request-log-size", "10001"}));
  EXPECT_EQ(refused.Wait(std::chrono::seconds(10)), 2) << "beyond the largest capacity";
}

}  // namespace
}  // namespace qor::Api
