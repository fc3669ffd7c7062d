// Extracting addresses, changing sessions and replacing the whole list on a running qor-core.
#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>

#include "config/config_store.h"
#include "core_process.h"
#include "proxy_requests.h"

namespace qor::Api {
namespace {

using nlohmann::json;
using namespace testing;

json ManualChange(const CoreProcess& core, const json& config) {
  return core.Envelope("/manualChange?" + ConfigQuery(config));
}

// An empty vector gives "proxies": [], a valid list that removes everything, not a missing one.
json ProxyList(const std::vector<json>& proxies) { return {{"contact", {{"proxies", proxies}}}}; }

TEST(ExtractTest, ListsOneLoopbackAddressPerPortAsPlainText) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(3);
  ASSERT_EQ(AddProxy(core, ProxyJson(base, 3))["code"], 1);

  const Answer answer = core.Get("/extract?index=1");
  EXPECT_EQ(answer.status, 200);
  // One line for each port in ascending order, and the last line ends in a newline too.
  EXPECT_EQ(answer.body, "127.0.0.1:" + std::to_string(base) + "\n127.0.0.1:" + std::to_string(base + 1) +
                             "\n127.0.0.1:" + std::to_string(base + 2) + "\n");
  EXPECT_EQ(answer.headers.find("Content-Type")->second, "text/plain; charset=utf-8");

  struct Case {
    std::string query;
    std::string msg;
  };
  // A missing, negative or non-numeric index gets one message; 99 is a proper index that no proxy
  // has and gets another.
  for (const Case& c : std::vector<Case>{{"", "index is required"},
                                         {"?index=-2", "index is required"},
                                         {"?index=one", "index is required"},
                                         {"?index=99", "index not exist"}}) {
    SCOPED_TRACE(c.query);
    // Failures come back as a JSON envelope, although a successful extract is plain text.
    ExpectFailure(core.Envelope("/extract" + c.query), c.msg);
  }
}

TEST(ChangeSessionTest, ListedPortsOrAProxysPortsAreChanged) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(3);
  ASSERT_EQ(AddProxy(core, ProxyJson(base, 2))["code"], 1);
  const json success = {{"code", 1}, {"data", "success"}, {"msg", "ok"}};
  const std::string listening = std::to_string(base);
  // The third port of the run lies just past the proxy's two, so nothing listens on it.
  const std::string idle = std::to_string(base + 2);

  EXPECT_EQ(core.Envelope("/changeSession?port=" + QueryValue("[" + listening + "]")), success);
  EXPECT_EQ(core.Envelope("/changeSession?index=1"), success);
  EXPECT_EQ(core.Envelope("/changeSession?index=5"), success);  // a proxy without ports
  // The listed port without a listener is named; the others are changed all the same.
  ExpectFailure(core.Envelope("/changeSession?port=" + QueryValue("[" + listening + "," + idle + "]")),
                "1个端口修改失败,具体为[" + idle + "]");
  // Port 1 has no listener either. The message gives the number of failed ports and then names
  // them in the order asked, separated by a blank.
  ExpectFailure(core.Envelope("/changeSession?port=" + QueryValue("[" + idle + ",1]")),
                "2个端口修改失败,具体为[" + idle + " 1]");
  // A bare number is not a list, so ?port=7 is refused like a missing index. Unlike the unknown
  // index 5 above, 0 and -1 are refused as well.
  for (const std::string query : {"", "?index=0", "?index=-1", "?index=x", "?port=7"}) {
    SCOPED_TRACE(query);
    ExpectFailure(core.Envelope("/changeSession" + query), "index error");
  }
}

// Each test gets a core of its own with two proxies side by side: index 1 on base_ to base_ + 2
// and index 2 on base_ + 3 and base_ + 4. The rest of the run of 40 ports is left for the lists
// the tests send.
class ManualChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = FreePortRun(40);
    ASSERT_EQ(AddProxy(core_, ProxyJson(base_, 3))["code"], 1);
    ASSERT_EQ(AddProxy(core_, ProxyJson(base_ + 3, 2))["code"], 1);
  }

  CoreProcess core_;
  std::int64_t base_ = 0;
};

TEST_F(ManualChangeTest, ReplacesEveryProxyListenerAndTheFile) {
  const json replacement = {{"proxy_url", "elsewhere.test:1"},
                            {"proxy_service_type", "socks"},
                            {"proxy_name", "Mine"},
                            {"contact",
                             {{"proxies",
                               {{{"index", 7},
                                 {"name", "seven"},
                                 {"port", base_ + 10},
                                 {"multiply", 2},
                                 {"proxy_url", "up.test:9"},
                                 {"username", "mallory"},
                                 {"password", "stolen"}},
                                {{"index", 3}, {"name", "three"}, {"port", base_ + 20}, {"multiply", 1}}}}}}};
  EXPECT_EQ(ManualChange(core_, replacement), json({{"code", 1}, {"data", "success!"}, {"msg", "ok"}}));

  const json listed = core_.Envelope("/getProxyDetailList")["data"];
  EXPECT_EQ(listed["proxy_url"], "127.0.0.1:4950");
  EXPECT_EQ(listed["proxy_service_type"], "http");
  EXPECT_EQ(listed["proxy_name"], "TcpProxy");
  const json proxies = listed["contact"]["proxies"];
  ASSERT_EQ(proxies.size(), 2u);
  EXPECT_EQ(proxies[0]["index"], 7);
  EXPECT_EQ(proxies[0]["proxy_url"], "up.test:9");
  EXPECT_EQ(proxies[1]["name"], "three");
  EXPECT_EQ(PortList(core_, "-1"), json({{"3", {base_ + 20}}, {"7", {base_ + 10, base_ + 11}}}));
  for (std::int64_t old_port = base_; old_port < base_ + 5; ++old_port) EXPECT_FALSE(Accepts(old_port)) << old_port;
  EXPECT_TRUE(Accepts(base_ + 10));
  EXPECT_TRUE(Accepts(base_ + 20));

  ExpectFileMatchesDetailList(core_);
  const json file = json::parse(core_.ConfigFileText());
  EXPECT_EQ(file["contact"]["proxies"][0]["open_ports"], json(PortTexts(base_ + 10, 2)));
  EXPECT_EQ(core_.ConfigFileText().find("mallory"), std::string::npos);
  EXPECT_EQ(AddProxy(core_, ProxyJson(base_, 1))["data"]["index"], 8);
}

TEST_F(ManualChangeTest, AnEmptyListRemovesEverything) {
  EXPECT_EQ(ManualChange(core_, ProxyList({}))["code"], 1);
  EXPECT_TRUE(StoredProxies(core_).empty());
  EXPECT_EQ(PortList(core_, "-1"), json::object());
  EXPECT_FALSE(Accepts(base_));
  // Removing the last proxy brings the file back to exactly the default text.
  EXPECT_EQ(core_.ConfigFileText(), Proxy::kDefaultConfigText);
}

TEST_F(ManualChangeTest, ABusyPortIsLeftOutNotMoved) {
  asio::io_context io;
  asio::ip::tcp::acceptor holder(io, {asio::ip::tcp::v4(), static_cast<unsigned short>(base_ + 31)});
  EXPECT_EQ(ManualChange(core_, ProxyList({{{"index", 1}, {"port", base_ + 30}, {"multiply", 3}}}))["code"], 1);
  EXPECT_EQ(StoredProxies(core_)[0]["port"], base_ + 30);
  const json file = json::parse(core_.ConfigFileText());
  EXPECT_EQ(file["contact"]["proxies"][0]["open_ports"],
            json({std::to_string(base_ + 30), std::to_string(base_ + 32)}));
  EXPECT_TRUE(Accepts(base_ + 32));
}

// The App's editor sends the whole list, every record in full, in the query string: 1000 proxies
// are about half a megabyte of request line.
TEST_F(ManualChangeTest, AThousandProxiesFitInOneRequest) {
  constexpr std::int64_t kCount = 1000;
  const std::int64_t first = FreePortRun(kCount);
  std::vector<json> proxies;
  for (std::int64_t i = 0; i < kCount; ++i) {
    const std::int64_t port = first + i;
    proxies.push_back({{"index", i + 1},
                       {"name", "office proxy " + std::to_string(i + 1)},
                       {"zone", "resi"},
                       {"country", "us"},
                       {"state", "california"},
                       {"city", "losangeles"},
                       {"asn", ""},
                       {"session", 0},
                       {"session_time", 10},
                       {"ip_type", 2},
                       {"port", port},
                       {"multiply", 1},
                       {"username", ""},
                       {"password", ""},
                       {"proxy_url", "127.0.0.1:14950"},
                       {"proxy_server_region", "America"},
                       {"open_ports", {std::to_string(port)}}});
  }
  const std::string query = ConfigQuery(ProxyList(proxies));
  ASSERT_GT(query.size(), 400'000u);

  EXPECT_EQ(core_.Envelope("/manualChange?" + query), json({{"code", 1}, {"data", "success!"}, {"msg", "ok"}}));
  const json stored = StoredProxies(core_);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kCount));
  for (std::int64_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(stored[i]["index"], i + 1);
    ASSERT_EQ(stored[i]["port"], first + i);
  }
  EXPECT_TRUE(Accepts(first));
  EXPECT_TRUE(Accepts(first + kCount - 1));
  EXPECT_FALSE(Accepts(base_));
  ExpectFileMatchesDetailList(core_);
}

TEST_F(ManualChangeTest, RefusalsChangeNothing) {
  const json before = StoredProxies(core_);
  const std::string file_before = core_.ConfigFileText();
  const auto proxy = [](std::int64_t index, std::int64_t port, std::int64_t multiply) {
    return json{{"index", index}, {"port", port}, {"multiply", multiply}};
  };
  const std::int64_t p = base_ + 20;
  ExpectRefusals(
      core_, "/manualChange",
      {
          {"no config", "", "config is invalid"},
          {"not JSON", "config=%7B", "config is invalid"},
          {"proxies not a list", ConfigQuery({{"contact", {{"proxies", 1}}}}), "config is invalid"},
          {"too many ports", ConfigQuery(ProxyList({proxy(1, p, 1001)})), "config is invalid"},
          {"negative ports", ConfigQuery(ProxyList({proxy(1, p, -1)})), "config is invalid"},
          {"port 0", ConfigQuery(ProxyList({proxy(1, 0, 1)})), "config is invalid"},
          {"past the last port", ConfigQuery(ProxyList({proxy(1, 65535, 2)})), "config is invalid"},
          {"repeated index", ConfigQuery(ProxyList({proxy(1, p, 1), proxy(1, p + 5, 1)})), "index repeat"},
          {"second inside the first", ConfigQuery(ProxyList({proxy(1, p, 5), proxy(2, p + 2, 1)})), "port error"},
          {"first inside the second", ConfigQuery(ProxyList({proxy(1, p, 5), proxy(2, p - 10, 20)})), "port error"},
      });
  EXPECT_EQ(StoredProxies(core_), before);
  EXPECT_EQ(core_.ConfigFileText(), file_before);
  EXPECT_TRUE(Accepts(base_));
  EXPECT_TRUE(Accepts(base_ + 4));
}

}  // namespace
}  // namespace qor::Api
