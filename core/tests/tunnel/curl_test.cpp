// Real clients through a proxy port and the simulator to a loopback web server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tunnel_fixture.h"

namespace qor::tunnel_test {
namespace {

struct CurlCase {
  std::string name;
  std::vector<std::string> proxyOptions;  // "{port}" stands for the proxy port
};

class CurlThroughProxyPort : public ::testing::TestWithParam<CurlCase> {};

TEST_P(CurlThroughProxyPort, FetchesThePage) {
  ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
  const int port = OpenPort(SharedProxy("http"), DemoItem());
  std::vector<std::string> args{"curl", "--silent", "--show-error", "--max-time", "20"};
  for (std::string option : GetParam().proxyOptions) {
    if (const auto at = option.find("{port}"); at != std::string::npos) option.replace(at, 6, std::to_string(port));
    args.push_back(option);
  }
  args.push_back("http://127.0.0.1:" + std::to_string(HttpTarget().port()) + "/curl-page");

  const ProgramRun run = RunProgram(args, std::chrono::seconds(30));

  EXPECT_EQ(run.status, 0);
  // The page is the request head the web server received.
  EXPECT_TRUE(run.output.starts_with("GET /curl-page HTTP/1.1\r\n")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, CurlThroughProxyPort,
                         ::testing::Values(CurlCase{"socks5_hostname", {"--socks5-hostname", "127.0.0.1:{port}"}},
                                           CurlCase{"http_proxy_plain_get", {"--proxy", "http://127.0.0.1:{port}"}},
                                           CurlCase{"http_proxy_connect",
                                                    {"--proxy", "http://127.0.0.1:{port}", "--proxytunnel"}}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace qor::tunnel_test
