#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "child_process.h"
#include "config/config_store.h"
#include "qor/core.h"
#include "runtime/server.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::BinaryPath;
using testing::ChildProcess;
using testing::ReadWholeFile;

bool PortIsFree(std::int64_t port) {
  asio::io_context io;
  asio::ip::tcp::acceptor probe(io);
  std::error_code ec;
  probe.open(asio::ip::tcp::v4(), ec);
  probe.bind({asio::ip::tcp::v4(), static_cast<unsigned short>(port)}, ec);
  return !ec;
}

// The first of `count` consecutive free ports.
std::int64_t FreePortRange(int count) {
  for (std::int64_t base = 20000 + (::getpid() % 2000) * 10; base < 60000; base += 7) {
    bool all_free = true;
    for (int i = 0; i < count && all_free; ++i) all_free = PortIsFree(base + i);
    if (all_free) return base;
  }
  return 0;
}

bool Connects(std::int64_t port) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  std::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  return !ec;
}

// Waits until the control API answers on `port`.
bool ApiReady(std::int64_t port) {
  httplib::Client client("127.0.0.1", static_cast<int>(port));
  client.set_connection_timeout(1s);
  for (int i = 0; i < 500; ++i) {
    if (client.Get("/")) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

std::string TodayDigits() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("qor-runtime-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class CommandLineSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(CommandLineSignalTest, ServesFromAnEmptyDirectoryAndStopsOnTheSignal) {
  TempDir dir;
  const std::int64_t port = FreePortRange(1);
  ChildProcess core({BinaryPath("qor-core"), "alice", "secret", std::to_string(port)}, dir.path().string());
  ASSERT_TRUE(core.started());
  ASSERT_TRUE(ApiReady(port));

  EXPECT_EQ(ReadWholeFile((dir.path() / "config/alice/proxy.json").string()), Proxy::kDefaultConfigText);

  // The per-install secret is made beside the configuration, for the owner alone.
  const fs::path secretFile = dir.path() / "api_secret";
  const std::string secret = ReadWholeFile(secretFile.string()).substr(0, 64);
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
  EXPECT_EQ(core.WaitExit(), 0);
  EXPECT_NE(core.Stdout().find("alice " + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_EQ(core.Stdout().find("secret"), std::string::npos) << "the password is never echoed";

  const std::string log = ReadWholeFile(BinaryPath("logs/qor-core." + TodayDigits() + ".log"));
  EXPECT_NE(log.find("[INFO][server.cpp:"), std::string::npos) << log;
  EXPECT_NE(log.find(" [RunInLocal....]\n"), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos) << "the secret is never logged";
  EXPECT_EQ(core.Stdout().find(secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& test) { return test.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST(CommandLineTest, MissingOrBadArgumentsEndQuietly) {
  struct Case {
    std::vector<std::string> args;
    std::string stdout_text;
  };
  const Case cases[] = {
      {{"alice", "secret"}, ""},
      {{"alice", "secret", "abc"}, "alice abc\n"},
      {{"alice", "secret", "12x"}, "alice 12x\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> args{BinaryPath("qor-core")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess core(args, dir.path().string());
    EXPECT_EQ(core.WaitExit(), 0);
    EXPECT_EQ(core.Stdout(), c.stdout_text);
    EXPECT_FALSE(fs::exists(dir.path() / "config"));
  }
}

TEST(ApiPortTest, OutOfRangePortsBecome8888) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 8888}, {-1, 8888}, {65535, 8888}, {1LL << 40, 8888}, {65534, 65534}, {1, 1}, {9123, 9123}};
  for (const auto& [given, used] : cases) EXPECT_EQ(server::NormalizeApiPort(given), used) << given;
}

// Runs Start in this process, in `dir`, on a thread of its own.
class InProcessCore {
 public:
  InProcessCore(const fs::path& dir, std::int64_t port) {
    fs::current_path(dir);
    finished_ = std::async(std::launch::async, [port] {
      Start("alice", 5, "secret", 6, port);
    });
  }
  bool Returned(std::chrono::milliseconds limit = 10s) {
    return finished_.wait_for(limit) == std::future_status::ready;
  }

 private:
  std::future<void> finished_;
};

void WriteConfig(const fs::path& dir, const std::string& text) {
  fs::create_directories(dir / "config/alice");
  std::ofstream(dir / "config/alice/proxy.json") << text;
}

TEST(StartTest, OpensStoredProxiesSkipsTheApiPortAndKeepsThemAfterClose) {
  TempDir dir;
  const std::int64_t base = FreePortRange(5);
  ASSERT_NE(base, 0);
  const std::int64_t api_port = base + 1;
  const std::int64_t second = base + 4;
  WriteConfig(dir.path(), R"({"contact":{"proxies":[)"
                          R"({"index":1,"zone":"z","port":)" + std::to_string(base) + R"(,"multiply":3},)"
                          R"({"index":2,"zone":"z","port":)" + std::to_string(second) + R"(,"multiply":1}]}})");
  InProcessCore core(dir.path(), api_port);
  ASSERT_TRUE(ApiReady(api_port));
  for (int i = 0; i < 200 && !Connects(second); ++i) std::this_thread::sleep_for(10ms);

  for (std::int64_t port : {base, base + 2, second}) EXPECT_TRUE(Connects(port)) << port;
  auto answer = httplib::Client("127.0.0.1", static_cast<int>(api_port)).Get("/x");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "404 page not found") << "the API, not a proxy, holds its port";

  Close();
  EXPECT_TRUE(core.Returned());
  EXPECT_FALSE(Connects(api_port));
  for (std::int64_t port : {base, base + 2, second}) EXPECT_TRUE(Connects(port)) << "still open: " << port;
}

TEST(StartTest, InvalidConfigurationReturnsWithoutOpeningAnything) {
  TempDir dir;
  const std::int64_t base = FreePortRange(2);
  WriteConfig(dir.path(), R"({"contact":{"proxies":[{"index":1,"port":")" + std::to_string(base) + R"("}]}})");
  InProcessCore core(dir.path(), base + 1);
  EXPECT_TRUE(core.Returned());
  EXPECT_FALSE(Connects(base));
  EXPECT_FALSE(Connects(base + 1));
}

TEST(StartTest, CloseBeforeAnyStartDoesNotStopTheNextOne) {
  Close();
  Close();
  TempDir dir;
  const std::int64_t port = FreePortRange(1);
  InProcessCore core(dir.path(), port);
  ASSERT_TRUE(ApiReady(port));
  EXPECT_FALSE(core.Returned(100ms));
  Close();
  EXPECT_TRUE(core.Returned());
}

}  // namespace
}  // namespace qor
