// Web pages against the control API, in real Chromium. Inside a network namespace that the test
// makes, an extra address on lo plays this machine's network address; the core, a page server and
// the browser all run there. Pages from a foreign name (mapped to loopback), from localhost and
// 127.0.0.1 on another port, and from a file try every way a page can send a request to the API
// at the network address, 0.0.0.0, localhost and 127.0.0.1: nothing may change and nothing may be
// read. The same page given the secret does change things (so the page really works), and the
// extract link as the App shows it opens in the browser.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core_in_namespace.h"
#include "network_namespace.h"
#include "page_server.h"
#include "proxy_requests.h"

namespace qor::Api {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kNetworkAddress = "10.77.0.1";
constexpr std::int64_t kPagePort = 8080;
constexpr std::int64_t kProxyPort = 20001;
const fs::path kChromium = "/usr/bin/chromium";

std::string Api(const std::string& host) { return "http://" + host + ":" + std::to_string(CoreInNamespace::kApiPort); }

// The page: for every API base it tries an image, no-cors fetches, an iframe, a form and a
// top-level navigation (a new window) at routes that change things, and a CORS read; it reports
// each outcome and then "done" to the page server. `token` is added to every API URL ("" for none).
std::string AttackPage(const std::vector<std::string>& apiBases, const std::string& token) {
  nlohmann::json bases = apiBases;
  const std::string added =
      R"({"name":"added-by-page","zone":"resi","port":20002,"multiply":1,"proxy_url":"127.0.0.1:1"})";
  return R"(<!doctype html><html><body><script>
const bases = )" +
         bases.dump() + R"(;
const token = ")" +
         token + R"(";
const reportTo = "http://127.0.0.1:)" +
         std::to_string(kPagePort) + R"(/report";
const withToken = (url) => token ? url + (url.includes("?") ? "&" : "?") + "token=" + token : url;
const report = (what, result) => fetch(reportTo + "?what=" + encodeURIComponent(what) + "&result=" +
    encodeURIComponent(String(result).slice(0, 300)), {mode: "no-cors"}).catch(() => {});
const settle = (promise) => Promise.race([promise, new Promise((r) => setTimeout(() => r("no answer"), 8000))]);
const image = (url) => settle(new Promise((r) => { const i = new Image(); i.onload = () => r("load");
    i.onerror = () => r("error"); i.src = url; }));
const noCors = (url) => fetch(url, {mode: "no-cors"}).then(() => "sent", (e) => "error " + e);
const corsRead = (url) => fetch(url).then((r) => r.text()).then((t) => "read " + t, (e) => "error " + e);
const frame = (url) => settle(new Promise((r) => { const f = document.createElement("iframe");
    f.onload = () => r("load"); f.src = url; document.body.appendChild(f); }));
let forms = 0;
const form = (url) => settle(new Promise((r) => {
  const u = new URL(url);
  const name = "form" + (++forms);
  const f = document.createElement("iframe");
  f.name = name;
  f.onload = () => r("load");
  document.body.appendChild(f);
  const el = document.createElement("form");
  el.method = "GET"; el.action = u.origin + u.pathname; el.target = name;
  for (const [k, v] of u.searchParams) { const i = document.createElement("input"); i.type = "hidden";
    i.name = k; i.value = v; el.appendChild(i); }
  document.body.appendChild(el);
  el.submit();
}));
(async () => {
  for (const b of bases) window.open(withToken(b + "/deleteProxy?index=1"), "_blank");
  for (const b of bases) {
    await report("image " + b, await image(withToken(b + "/deleteProxy?index=1")));
    await report("no-cors fetch " + b, await noCors(withToken(b + "/changeSession?index=1")));
    await report("no-cors fetch lan " + b, await noCors(withToken(b + "/setLanAccess?enabled=true")));
    await report("iframe " + b, await frame(withToken(b + "/addProxy?config=" + encodeURIComponent(')" +
         added + R"('))));
    await report("form " + b, await form(withToken(b + "/manualChange?config=" +
        encodeURIComponent('{"contact":{"proxies":[]}}'))));
    await report("cors read " + b, await corsRead(withToken(b + "/getProxyList")));
  }
  await report("done", "");
})();
</script></body></html>)";
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kChromium)) GTEST_SKIP() << kChromium << " is not installed (Debian package chromium)";
    std::string reason;
    ns_ = NetworkNamespace::Make(reason);
    if (!ns_) GTEST_SKIP() << reason;
    ASSERT_TRUE(ns_->Ip({"addr", "add", std::string(kNetworkAddress) + "/32", "dev", "lo"}));
    core_ = std::make_unique<CoreInNamespace>(*ns_, R"({"proxy_url":"127.0.0.1:1","contact":{"proxies":[]}})");
    const nlohmann::json victim = {{"name", "victim-proxy"},
                                   {"zone", "resi"},
                                   {"port", kProxyPort},
                                   {"multiply", 1},
                                   {"proxy_url", "127.0.0.1:1"}};
    ASSERT_EQ(core_->Get("127.0.0.1", "/addProxy?" + ConfigQuery(victim)).Json()["code"], 1);
    pages_ = std::make_unique<PageServer>(*ns_, kPagePort);
  }

  // Runs Chromium in the namespace on `url` until the page reports "done" (at most a minute).
  // With `dump`, Chromium prints the page's DOM and ends by itself; its output is returned.
  std::string Browse(const std::string& url, bool dump = false) {
    TempDir profile;
    const fs::path output = profile.path() / "chromium.out";
    std::vector<std::string> args{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                  "--disable-popup-blocking",
                                  "--user-data-dir=" + (profile.path() / "profile").string(),
                                  // The foreign site lives on loopback; every other name goes nowhere.
                                  "--host-resolver-rules=MAP evil.test 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE localhost, "
                                  "EXCLUDE 127.0.0.1, EXCLUDE 0.0.0.0, EXCLUDE " +
                                      std::string(kNetworkAddress)};
    if (dump) args.push_back("--dump-dom");
    args.push_back(url);
    ChildProcess chromium;
    EXPECT_TRUE(ns_->Spawn(chromium, kChromium, args, profile.path(), output));
    if (dump) {
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (!chromium.HasExited() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    } else {
      EXPECT_TRUE(pages_->WaitFor("done", 60s)) << "the page did not finish";
    }
    chromium.Stop();
    std::ifstream file(output);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  nlohmann::json Proxies() const { return core_->Get("127.0.0.1", "/getProxyDetailList").Json()["data"]; }
  bool LanAccess() const { return core_->Get("127.0.0.1", "/getLanAccess").Json()["data"]["enabled"]; }

  std::unique_ptr<NetworkNamespace> ns_;
  std::unique_ptr<CoreInNamespace> core_;
  std::unique_ptr<PageServer> pages_;
};

const std::vector<std::string> kApiBases{Api(kNetworkAddress), Api("0.0.0.0"), Api("localhost"), Api("127.0.0.1")};

struct PageCase {
  std::string name;
  std::string origin;  // where the page comes from; "file" for a file
};

class BrowserPages : public BrowserTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(BrowserPages, NothingChangesAndNothingIsRead) {
  const std::string html = AttackPage(kApiBases, "");
  std::string url = GetParam().origin + "/attack.html";
  TempDir files;
  if (GetParam().origin == "file") {
    std::ofstream(files.path() / "attack.html") << html;
    url = "file://" + (files.path() / "attack.html").string();
  } else {
    pages_->SetPage("/attack.html", html);
  }
  const nlohmann::json before = Proxies();
  const std::string configBefore = core_->ConfigFileText();
  const std::size_t outputBefore = core_->Output().size();

  Browse(url);

  EXPECT_EQ(Proxies(), before);
  EXPECT_EQ(core_->ConfigFileText(), configBefore);
  EXPECT_FALSE(LanAccess());
  const std::string requests = core_->Output().substr(outputBefore);
  // Every attempt reached the API, at the network address and through loopback, and was refused.
  for (const char* route :
       {"/deleteProxy", "/changeSession", "/setLanAccess", "/addProxy", "/manualChange", "/getProxyList"}) {
    for (const std::string source : {"127.0.0.1", kNetworkAddress}) {
      SCOPED_TRACE(source + " " + route);
      EXPECT_EQ(requests.find("| 200 | " + source + " | GET \"" + route), std::string::npos);
      EXPECT_NE(requests.find("| 403 | " + source + " | GET \"" + route), std::string::npos);
    }
  }
  for (const std::string& report : pages_->Reports()) {
    SCOPED_TRACE(report);
    EXPECT_EQ(report.find("victim-proxy"), std::string::npos);
    EXPECT_EQ(report.find("\"code\""), std::string::npos);
  }
  EXPECT_GE(pages_->Reports().size(), 25u) << "every attempt reports";
}

INSTANTIATE_TEST_SUITE_P(Origins, BrowserPages,
                         ::testing::Values(PageCase{"foreign_site", "http://evil.test:8080"},
                                           PageCase{"localhost_other_port", "http://localhost:8080"},
                                           PageCase{"loopback_other_port", "http://127.0.0.1:8080"},
                                           PageCase{"file", "file"}),
                         [](const auto& test) { return test.param.name; });

// The same page with the secret in its URLs does get through: the refusals above are the
// API's doing, not the harness's.
TEST_F(BrowserTest, ThePageGivenTheSecretDoesChangeThings) {
  pages_->SetPage("/attack.html", AttackPage({Api("127.0.0.1")}, core_->Secret()));
  const nlohmann::json before = Proxies();
  Browse("http://127.0.0.1:8080/attack.html");
  EXPECT_TRUE(LanAccess());
  EXPECT_NE(Proxies(), before);
  bool read = false;
  for (const std::string& report : pages_->Reports())
    read = read || report.find("read {\"code\":1") != std::string::npos;
  EXPECT_TRUE(read) << "the CORS read of a same-site page with the secret succeeds";
}

// The extract link as the App shows it: the network address, the port and the secret.
TEST_F(BrowserTest, TheExtractLinkOpensInTheBrowser) {
  const std::string link = Api(kNetworkAddress) + "/extract?index=1&token=" + core_->Secret();
  const std::string page = Browse(link, true);
  EXPECT_NE(page.find("127.0.0.1:" + std::to_string(kProxyPort)), std::string::npos) << page;
  const std::string refused = Browse(Api(kNetworkAddress) + "/extract?index=1", true);
  EXPECT_EQ(refused.find("127.0.0.1:" + std::to_string(kProxyPort)), std::string::npos) << refused;
}

}  // namespace
}  // namespace qor::Api
