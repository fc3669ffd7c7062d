// Real HTTP clients that keep their proxy connection alive, through a proxy port and the
// simulator (which checks every request's credentials, as a real upstream does) to a keep-alive
// web server on loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chromium_run.h"
#include "tunnel_fixture.h"
#include "web_server.h"

namespace qor::tunnel_test {
namespace {

std::string ProxyUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// The upstream logins for the web server's address that were admitted.
int AdmittedLoginsFor(const std::string& target) {
  int admitted = 0;
  for (const auto& login : Sim().Logins()) {
    if (login["target"] == target && login["result"] == "ok" && login["username"] == "demo-zone-qor-rg-US") ++admitted;
  }
  return admitted;
}

class HttpClients : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Sim().Ready()) << Sim().Problem();
    Sim().ClearLogins();
    port_ = OpenPort(SharedProxy("http"), DemoItem());
    ASSERT_NE(port_, 0);
  }
  int port_ = 0;
};

// A page whose six scripts and six images each leave a mark in the page when they load.
constexpr int kScripts = 6;
constexpr int kImages = 6;

std::string PageWithSubresources() {
  std::string page = "<!doctype html><html><body><p id=marks>loaded:</p>\n";
  const std::string mark = "document.getElementById('marks').textContent += ' ";
  for (int i = 1; i <= kScripts; ++i) page += "<script src=\"/script" + std::to_string(i) + ".js\"></script>\n";
  for (int i = 1; i <= kImages; ++i) {
    page += "<img src=\"/image" + std::to_string(i) + ".gif\" onload=\"" + mark + "i" + std::to_string(i) + "'\">\n";
  }
  return page + "</body></html>\n";
}

// A 1×1 GIF.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

TEST_F(HttpClients, ChromiumLoadsEverySubresourceOverKeptAliveProxyConnections) {
  if (!ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  WebServer web;
  web.Page("/page.html", "text/html", PageWithSubresources());
  for (int i = 1; i <= kScripts; ++i) {
    web.Page("/script" + std::to_string(i) + ".js", "application/javascript",
             "document.getElementById('marks').textContent += ' s" + std::to_string(i) + "';\n");
  }
  for (int i = 1; i <= kImages; ++i) web.Page("/image" + std::to_string(i) + ".gif", "image/gif", kGif);
  web.Start();
  const ProgramRun run = RunChromiumDumpDom(port_, web.Url("/page.html"));

  std::string expected = "loaded:";
  for (int i = 1; i <= kScripts; ++i) expected += " s" + std::to_string(i);
  ASSERT_NE(run.output.find(expected), std::string::npos) << run.output;
  for (int i = 1; i <= kImages; ++i) EXPECT_NE(run.output.find(" i" + std::to_string(i)), std::string::npos) << i;
  int subresources = 0;
  for (const WebRequest& request : web.Requests()) {
    subresources += request.path != "/page.html" && request.path != "/favicon.ico";
    EXPECT_FALSE(request.proxyFields) << request.path;
  }
  EXPECT_EQ(subresources, kScripts + kImages);
  // Every request the server answered was admitted upstream with the account's credentials.
  EXPECT_EQ(AdmittedLoginsFor(web.Address()), static_cast<int>(web.Requests().size()));
}

TEST_F(HttpClients, CurlWithTwoUrlsOnTwoHostsReachesEachHost) {
  WebServer first, second;
  first.Start();
  second.Start();
  const ProgramRun run = RunProgram({"curl", "--silent", "--show-error", "--max-time", "20", "--proxy", ProxyUrl(port_),
                                     first.Url("/first"), second.Url("/second")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "answer /firstanswer /second");
  EXPECT_EQ(first.Paths(), std::vector<std::string>{"GET /first"});
  EXPECT_EQ(second.Paths(), std::vector<std::string>{"GET /second"});
}

TEST_F(HttpClients, ClientsOwnProxyCredentialsReachNeitherTheUpstreamNorTheTarget) {
  WebServer web;
  web.Start();
  const ProgramRun run =
      RunProgram({"curl", "--silent", "--show-error", "--max-time", "20", "--proxy",
                  "http://someone:secret@127.0.0.1:" + std::to_string(port_), web.Url("/a"), web.Url("/b")});
  EXPECT_EQ(run.output, "answer /aanswer /b");
  ASSERT_EQ(web.Requests().size(), 2u);
  for (const WebRequest& request : web.Requests()) EXPECT_FALSE(request.proxyFields) << request.path;
  // The upstream admitted the account's name for both, never the client's.
  EXPECT_EQ(AdmittedLoginsFor(web.Address()), 2);
  for (const auto& login : Sim().Logins()) EXPECT_NE(login["username"], "someone");
}

// A requests.Session keeps one proxy connection for all its requests.
constexpr const char* kSessionScript = R"(
import sys, requests
proxy, base = sys.argv[1], sys.argv[2]
session = requests.Session()
session.trust_env = False  # no proxy settings of the environment
session.proxies = {"http": proxy}
codes = [session.get(base + "/get" + str(i)).status_code for i in range(5)]
posted = session.post(base + "/posted", data=b"length-framed body")
after_post = session.get(base + "/after-post")
chunked = session.post(base + "/chunked", data=(part for part in [b"chunked ", b"in ", b"three"]))
after_chunked = session.get(base + "/after-chunked")
print(codes, posted.text, after_post.text, chunked.text, after_chunked.text, sep="|")
)";

TEST_F(HttpClients, RequestsSessionGetsEveryAnswerAndBodiesArriveIntact) {
  WebServer web;
  web.Start();
  const ProgramRun run =
      RunProgram({"python3", "-c", kSessionScript, ProxyUrl(port_), web.Url("")}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "[200, 200, 200, 200, 200]|answer /posted|answer /after-post|answer /chunked|answer /after-chunked\n");
  const std::vector<WebRequest> requests = web.Requests();
  ASSERT_EQ(requests.size(), 9u);
  EXPECT_EQ(requests[5].body, "length-framed body");
  EXPECT_EQ(requests[7].body, "chunked in three");
  EXPECT_EQ(AdmittedLoginsFor(web.Address()), 9);
}

}  // namespace
}  // namespace qor::tunnel_test
