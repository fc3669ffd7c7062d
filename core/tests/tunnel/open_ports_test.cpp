// Opening the ports of every stored proxy at start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/core_state.h"
#include "logging/log.h"
#include "test_socket.h"
#include "tunnel/tcp_proxy.h"

namespace qor::tunnel_test {
namespace {

// Holds a port the way another program would.
struct PortHolder {
  explicit PortHolder(int port) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    holding = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
  }
  ~PortHolder() { ::close(fd); }
  int fd;
  bool holding = false;
};

std::string ReadLogs(const std::filesystem::path& dir) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::stringstream content;
    content << in.rdbuf();
    text += content.str();
  }
  return text;
}

int CountLinesWith(const std::string& text, const std::string& part) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
  return count;
}

TEST(OpenListenerPort, OpensEveryStoredProxySkipsTheApiPortAndLogsOneLineForABusyPort) {
  const std::filesystem::path logDir =
      std::filesystem::temp_directory_path() / ("qor-open-ports-" + std::to_string(::getpid()));
  std::filesystem::create_directories(logDir);
  logging::Setup(false, logDir.string(), logging::SystemClock());

  // Two proxies side by side: three ports, then two.
  const int first = test_support::FreePortRun(5);
  const int second = first + 3;
  PortHolder busy(first + 1);
  ASSERT_TRUE(busy.holding);
  server::CoreState::Get().SetApiPort(second + 1);

  qor::Proxy::Config config;
  config.ProxyServiceType = "http";
  qor::Proxy::ItemConfig a;
  a.Index = 501;
  a.Port = first;
  a.Multiply = 3;
  qor::Proxy::ItemConfig b;
  b.Index = 502;
  b.Port = second;
  b.Multiply = 2;
  config.contact.Proxies = {a, b};
  // Never destroyed, like the product's: its ports' connection tasks may outlive the test.
  static auto* proxy = new CommonTcp::Proxy();
  proxy->SetProxyConfig(config);
  proxy->OpenListenerPort();

  for (const int port : {first, first + 2, second}) {
    EXPECT_TRUE(TestSocket::Connect(port).connected()) << port;
  }
  const auto busyChannel = proxy->GetProxyManager().Channel(first + 1);
  EXPECT_FALSE(busyChannel && busyChannel->IsListening());
  EXPECT_EQ(proxy->GetProxyManager().Channel(second + 1), nullptr);
  for (const int port : {first, first + 1, first + 2, second, second + 1}) {
    EXPECT_TRUE(server::CoreState::Get().UsedPorts().Contains(port)) << port;
  }

  const std::string logs = ReadLogs(logDir);
  EXPECT_EQ(CountLinesWith(logs, "ports open fialed"), 1) << logs;
  EXPECT_EQ(CountLinesWith(logs, "1 ports open fialed:[" + std::to_string(first + 1) + "]"), 1) << logs;

  proxy->GetProxyManager().StopAndDeleteProxy(a.Index);
  proxy->GetProxyManager().StopAndDeleteProxy(b.Index);
  server::CoreState::Get().SetApiPort(0);
  std::error_code ignored;
  std::filesystem::remove_all(logDir, ignored);
}

}  // namespace
}  // namespace qor::tunnel_test
