#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "config/config_store.h"
#include "qor/core.h"
#include "runtime/server.h"
#include "support/bin_path.h"
#include "support/child_process.h"
#include "support/loopback_ports.h"
#include "support/read_file.h"
#include "support/today.h"
#include "support/temp_dir.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Accepts;
using test_support::BinPath;
using test_support::ChildProcess;
using test_support::FreePortRun;
using test_support::ReadFile;
using test_support::TodayDigits;
using test_support::TempDir;

// Waits until the control API answers on `port`.
bool ApiReady(std::int64_t port) {
  httplib::Client client("127.0.0.1", static_cast<int>(port));
  client.set_connection_timeout(1s);
  // Any HTTP response counts as ready, a 404 included, because the result is true once a response
  // has arrived. When connections are refused at once, 500 tries with 20 ms between them give the
  // core about 10 seconds.
  for (int i = 0; i < 500; ++i) {
    if (client.Get("/")) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// qor-core run with `args` in `dir`, its standard output and error to files there; killed at once
// when a test ends before it does.
test_support::Launch CoreLaunch(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> words{BinPath("qor-core").string()};
  words.insert(words.end(), args.begin(), args.end());
  return {.args = words,
          .dir = dir.path(),
          .out = test_support::ToFile(dir.path() / "stdout.txt"),
          .err = test_support::ToFile(dir.path() / "stderr.txt"),
          .grace = 0ms};
}

// The parameter is the signal number that must end the process with exit status 0.
class CommandLineSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(CommandLineSignalTest, ServesFromAnEmptyDirectoryAndStopsOnTheSignal) {
  TempDir dir;
  const std::int64_t port = FreePortRun(1);
  ChildProcess core(CoreLaunch(dir, {"alice", "secret", std::to_string(port)}));
  ASSERT_TRUE(core.Started());
  ASSERT_TRUE(ApiReady(port));

  EXPECT_EQ(ReadFile(dir.path() / "config/alice/proxy.json"), Proxy::kDefaultConfigText);

  // The per-install secret is made beside the configuration, for the owner alone.
  const fs::path secretFile = dir.path() / "api_secret";
  const std::string secret = ReadFile(secretFile).substr(0, 64);
  ASSERT_EQ(secret.size(), 64u);
  EXPECT_EQ(fs::status(secretFile).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);

  httplib::Client client("127.0.0.1", static_cast<int>(port));
  auto preflight = client.Options("/getProxyList?token=" + secret, {{"Origin", "http://localhost:5173"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
  for (const char* header : {"Access-Control-Allow-Methods", "Access-Control-Allow-Headers",
                             "Access-Control-Expose-Headers", "Access-Control-Allow-Credentials"}) {
    EXPECT_TRUE(preflight->has_header(header)) << header;
  }
  auto unknown = client.Get("/no/such/route");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body, "404 page not found");

  core.Signal(GetParam());
  EXPECT_EQ(core.Wait(10s), 0);
  const std::string output = ReadFile(dir.path() / "stdout.txt");
  EXPECT_NE(output.find("alice " + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_EQ(output.find("secret"), std::string::npos) << "the password is never echoed";
  EXPECT_NE(ReadFile(dir.path() / "stderr.txt").find("visible to every user"), std::string::npos)
      << "the older form warns that its password shows in the process list";

  const std::string log = ReadFile(BinPath("logs/qor-core." + TodayDigits() + ".log"));
  EXPECT_NE(log.find("[INFO][server.cpp:"), std::string::npos) << log;
  EXPECT_NE(log.find(" [RunInLocal....]\n"), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos) << "the secret is never logged";
  EXPECT_EQ(output.find(secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& test) { return test.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// Each wrong use names what is wrong (an unknown option before a missing one) above the usage.
TEST(CommandLineTest, WrongUseEndsWithStatusTwoAndTheUsage) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "--user is required"},
      {{"alice", "secret"}, "not expected: alice"},
      {{"alice", "secret", "abc"}, "the API port is no number: abc"},
      {{"alice", "secret", "12x"}, "the API port is no number: 12x"},
      {{"--user"}, "--user"},
      {{"--user", ""}, "--user is empty"},
      {{"--user", "alice", "--api-port", "70000"}, "--api-port"},
      {{"--user", "alice", "--no-such-option"}, "not expected: --no-such-option"},
      {{"--no-such-option"}, "not expected: --no-such-option"},
      {{"--user", "alice", "--password-stdin", "--password-file", "f"}, "excludes"},
      {{"--user", "alice", "--allowed-clients", "10.0.0.0/8,not-a-network"}, "not a network: not-a-network"},
  };
  for (const auto& [args, says] : cases) {
    TempDir dir;
    ChildProcess core(CoreLaunch(dir, args));
    EXPECT_EQ(core.Wait(10s), 2) << ::testing::PrintToString(args);
    const std::string err = ReadFile(dir.path() / "stderr.txt");
    EXPECT_NE(err.find("usage: qor-core --user NAME"), std::string::npos) << err;
    EXPECT_NE(err.find(says), std::string::npos) << ::testing::PrintToString(args) << ": " << err;
    EXPECT_FALSE(fs::exists(dir.path() / "config"));
  }
}

TEST(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const auto& [option, says] : {std::pair{"--help", "--password-file"}, std::pair{"--version", "."}}) {
    TempDir dir;
    ChildProcess core(CoreLaunch(dir, {option}));
    EXPECT_EQ(core.Wait(10s), 0) << option;
    EXPECT_NE(ReadFile(dir.path() / "stdout.txt").find(says), std::string::npos) << option;
  }
}

TEST(ApiPortTest, OutOfRangePortsBecome8888) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 8888},      {-1, 8888}, {65535, 8888}, {1LL << 40, 8888},
                                                         {65534, 65534}, {1, 1},     {9123, 9123}};
  for (const auto& [given, used] : cases) EXPECT_EQ(server::NormalizeApiPort(given), used) << given;
}

// Runs Start in this process, in `dir`, on a thread of its own.
class InProcessCore {
 public:
  InProcessCore(const fs::path& dir, std::int64_t port) {
    fs::current_path(dir);
    finished_ = std::async(std::launch::async, [port] { Start("alice", 5, "secret", 6, port); });
  }
  bool Returned(std::chrono::milliseconds limit = 10s) {
    return finished_.wait_for(limit) == std::future_status::ready;
  }

 private:
  // A future from std::async waits for its task when destroyed, so this object cannot go away
  // before Start has returned.
  std::future<void> finished_;
};

void WriteConfig(const fs::path& dir, const std::string& text) {
  fs::create_directories(dir / "config/alice");
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // Start looks for it.
  std::ofstream(dir / "config/alice/proxy.json") << text;
}

TEST(StartTest, OpensStoredProxiesSkipsTheApiPortAndClosesThemOnClose) {
  TempDir dir;
  const std::int64_t base = FreePortRun(5);
  const std::int64_t api_port = base + 1;
  const std::int64_t second = base + 4;
  WriteConfig(dir.path(), R"({"contact":{"proxies":[)"
                          R"({"index":1,"zone":"z","port":)" +
                              std::to_string(base) +
                              R"(,"multiply":3},)"
                              R"({"index":2,"zone":"z","port":)" +
                              std::to_string(second) + R"(,"multiply":1}]}})");
  InProcessCore core(dir.path(), api_port);
  ASSERT_TRUE(ApiReady(api_port));
  for (int i = 0; i < 200 && !Accepts(second); ++i) std::this_thread::sleep_for(10ms);

  for (std::int64_t port : {base, base + 2, second}) EXPECT_TRUE(Accepts(port)) << port;
  auto answer = httplib::Client("127.0.0.1", static_cast<int>(api_port)).Get("/x");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "404 page not found") << "the API, not a proxy, holds its port";

  Close();
  EXPECT_TRUE(core.Returned());
  EXPECT_FALSE(Accepts(api_port));
  for (std::int64_t port : {base, base + 2, second}) EXPECT_FALSE(Accepts(port)) << "still open: " << port;
}

TEST(StartTest, InvalidConfigurationReturnsWithoutOpeningAnything) {
  TempDir dir;
  const std::int64_t base = FreePortRun(2);
  // The port is quoted here, a JSON string where the valid configuration above has a number.
  WriteConfig(dir.path(), R"({"contact":{"proxies":[{"index":1,"port":")" + std::to_string(base) + R"("}]}})");
  InProcessCore core(dir.path(), base + 1);
  // Close is not called, so Start has to return on its own.
  EXPECT_TRUE(core.Returned());
  EXPECT_FALSE(Accepts(base));
  EXPECT_FALSE(Accepts(base + 1));
}

TEST(StartTest, CloseBeforeAnyStartDoesNotStopTheNextOne) {
  // A Close with nothing running must not be remembered, however often it is called; otherwise the
  // Start below would end at once.
  Close();
  Close();
  TempDir dir;
  const std::int64_t port = FreePortRun(1);
  InProcessCore core(dir.path(), port);
  ASSERT_TRUE(ApiReady(port));
  // The wait is meant to run out, which shows that Start is still serving.
  EXPECT_FALSE(core.Returned(100ms));
  Close();
  EXPECT_TRUE(core.Returned());
}

}  // namespace
}  // namespace qor
