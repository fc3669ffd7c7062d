// Listing, adding, changing and deleting proxies on a running qor-core.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <asio/ip/tcp.hpp>

#include "config/config_store.h"
#include "core_process.h"
#include "proxy_requests.h"

namespace qor::Api {
namespace {

using nlohmann::json;
using namespace testing;

// Consecutive ports as JSON numbers, the form /getPortList answers are compared with. The
// open_ports lists hold texts and are compared with PortTexts instead.
json Ports(std::int64_t first, std::int64_t count) {
  json ports = json::array();
  for (std::int64_t port = first; port < first + count; ++port) ports.push_back(port);
  return ports;
}

TEST(ProxyListTest, AFreshCoreListsNoProxiesAsNull) {
  CoreProcess core;
  for (const std::string route : {"/getProxyList", "/getProxyDetailList"}) {
    SCOPED_TRACE(route);
    // The raw body is compared, not parsed JSON, so the order of the members and null in place of
    // an empty array are part of what is checked.
    EXPECT_EQ(core.Get(route).body,
              R"({"code":1,"data":{"proxy_url":"127.0.0.1:4950","proxy_service_type":"http","proxy_name":"TcpProxy",)"
              R"("contact":{"proxies":null}},"msg":"ok"})");
  }
  // Listing must leave the stored configuration at its default text.
  EXPECT_EQ(core.ConfigFileText(), Proxy::kDefaultConfigText);
}

// The first port of the first run of `count` ports from `from` that the core could open now: its
// automatic allocation starts at 10000 and moves a range past every port another program holds.
std::int64_t FirstOpenableRun(std::int64_t from, std::int64_t count) {
  // A port that is not free rules out every start up to and including itself, so the next try
  // begins just behind it: from 10000 with count 5 and 10002 held, the next base is 10003. The
  // loop has no upper bound and ends only when a run is found.
  for (std::int64_t base = from;;) {
    std::int64_t port = base;
    while (port < base + count && test_support::CoreCouldListenOn(static_cast<int>(port))) ++port;
    if (port == base + count) return base;
    base = port + 1;
  }
}

TEST(AddProxyTest, AutomaticAllocationTakesTheNextFreeRunAndIndex) {
  AutoPortRangeLock auto_ports;
  CoreProcess core("tester", "secret");
  // Tests beside this one may hold ports from 10000 on: the runs the core must pick are found first.
  const std::int64_t first_port = FirstOpenableRun(10000, 5);
  // Nothing is open yet, so the search has to skip the first proxy's five ports itself; otherwise
  // it would find the same run again.
  const std::int64_t second_port = FirstOpenableRun(first_port + 5, 3);
  // No port is sent, which asks for automatic allocation. The bare host and the markup characters
  // in the name are there for the checks on the default port below and on the escaping in the file
  // at the end.
  const json first = AddProxy(core, {{"multiply", 5}, {"proxy_url", "upstream.test"}, {"name", "a<b&c"}});
  ASSERT_EQ(first["code"], 1) << first;
  EXPECT_EQ(first["msg"], "ok");
  EXPECT_EQ(first["data"]["index"], 1);
  EXPECT_EQ(first["data"]["port"], first_port);
  EXPECT_EQ(first["data"]["open_ports"], json(PortTexts(first_port, 5)));
  EXPECT_EQ(first["data"]["proxy_url"], "upstream.test:4950");
  EXPECT_EQ(first["data"]["name"], "a<b&c");

  // Credentials in the request are replaced by the account's, which are never handed out.
  const json second = AddProxy(core, {{"multiply", 3},
                                      {"proxy_url", "upstream.test:8080"},
                                      {"session", 7},
                                      {"username", "mallory"},
                                      {"password", "stolen"}});
  ASSERT_EQ(second["code"], 1) << second;
  EXPECT_EQ(second["data"]["index"], 2);
  EXPECT_EQ(second["data"]["port"], second_port);
  EXPECT_EQ(second["data"]["session"], 7);
  EXPECT_EQ(second["data"]["open_ports"], json(PortTexts(second_port, 3)));
  for (const json& added : {first, second}) {
    EXPECT_EQ(added["data"]["username"], "");
    EXPECT_EQ(added["data"]["password"], "");
  }

  // The argument picks the proxies: "-1" lists all of them, an index lists that one, and text that
  // is no number gives an empty object, as does leaving the index out.
  EXPECT_EQ(PortList(core, "-1"), json({{"1", Ports(first_port, 5)}, {"2", Ports(second_port, 3)}}));
  EXPECT_EQ(PortList(core, "2"), json({{"2", Ports(second_port, 3)}}));
  EXPECT_EQ(PortList(core, "x"), json::object());
  EXPECT_EQ(core.Envelope("/getPortList")["data"], json::object());
  EXPECT_TRUE(Accepts(first_port));
  // The last port of the second range, so the whole run of three has to be open and not just its
  // start.
  EXPECT_TRUE(Accepts(second_port + 2));

  const json list = core.Envelope("/getProxyList")["data"]["contact"]["proxies"];
  ASSERT_EQ(list.size(), 2u);
  // The comparison covers the whole object, so a member too many fails as well: this list must not
  // show the upstream address, the session, the open ports or the credentials, though the proxy
  // was added with some of them.
  EXPECT_EQ(list[1], json({{"index", 2},
                           {"name", ""},
                           {"zone", ""},
                           {"country", ""},
                           {"state", ""},
                           {"city", ""},
                           {"asn", ""},
                           {"session_time", 0},
                           {"ip_type", 0},
                           {"port", second_port},
                           {"multiply", 3}}));
  EXPECT_EQ(StoredProxies(core)[0]["proxy_url"], "upstream.test:4950");
  ExpectFileMatchesDetailList(core);
  const std::string file = core.ConfigFileText();
  EXPECT_NE(file.find(R"("name":"a\u003cb\u0026c")"), std::string::npos) << file;
  // "secret" is the account's password the core was started with; the other two came with the
  // second request. None may reach the file.
  for (const char* secret : {"secret", "mallory", "stolen"}) EXPECT_EQ(file.find(secret), std::string::npos) << secret;
}

TEST(AddProxyTest, RefusalsNameTheProblemAndStoreNothing) {
  CoreProcess core;
  // These ports are really free, so a refusal below comes from the member under test and not from
  // a busy port.
  const std::int64_t free = FreePortRun(2);
  // The encoded configs decode to {port, which is broken JSON, and [1], which is valid JSON but no
  // object. 1001 is one port over the limit, and 60001 is one past the last port that can be given
  // out. Zero and negative counts get the same text as too many.
  ExpectRefusals(
      core, "/addProxy",
      {
          {"no config", "", "config is invalid"},
          {"not JSON", "config=%7Bport", "config is invalid"},
          {"not an object", "config=%5B1%5D", "config is invalid"},
          {"port as text", ConfigQuery({{"port", "10000"}, {"multiply", 1}}), "config is invalid"},
          {"too many ports", ConfigQuery(ProxyJson(free, 1001)), "Port format must be less than or equal to 1000"},
          {"no ports", ConfigQuery(ProxyJson(free, 0)), "Port format must be less than or equal to 1000"},
          {"negative ports", ConfigQuery(ProxyJson(free, -1)), "Port format must be less than or equal to 1000"},
          {"negative port", ConfigQuery(ProxyJson(-3, 5)), "port error"},
          {"no upstream", ConfigQuery(ProxyJson(free, 1, "")), "proxy url is null"},
          {"sticky without a session time",
           ConfigQuery({{"ip_type", 2}, {"session_time", 0}, {"port", free}, {"multiply", 1}}),
           "session_time must be 1 or more for a sticky proxy"},
          {"start past the last port", ConfigQuery(ProxyJson(60001, 1)), "full of ports"},
      });
  EXPECT_TRUE(StoredProxies(core).empty());
  EXPECT_EQ(PortList(core, "-1"), json::object());
  EXPECT_EQ(core.ConfigFileText(), Proxy::kDefaultConfigText);
  // Index 1 shows that the refused requests used up no index, and the same ports open once the
  // request is valid.
  EXPECT_EQ(AddProxy(core, ProxyJson(free, 2))["data"]["index"], 1);
}

TEST(AddProxyTest, ARangeThatStartsOrEndsInsideAStoredOneIsRefused) {
  CoreProcess core;
  // Fifteen ports hold three ranges of five side by side: the stored one in the middle and the two
  // accepted neighbours.
  const std::int64_t base = FreePortRun(15);
  ASSERT_EQ(AddProxy(core, ProxyJson(base + 5, 5))["code"], 1);  // base+5 .. base+9

  struct Case {
    std::string name;
    std::int64_t port;
    std::int64_t multiply;
    std::string msg;  // "" = accepted
  };
  // The stored range is base+5 to base+9. "ends inside" covers base+3 to base+5 and touches only
  // its first port; "starts on the last port" covers base+9 to base+11 and touches only its last.
  // The accepted cases end at base+4 and start at base+10, so they meet it without overlap. They
  // come last because each adds a stored range.
  const std::vector<Case> cases{
      {"starts inside", base + 7, 1, "port error"},
      {"ends inside", base + 3, 3, "port error"},
      {"starts on the last port", base + 9, 3, "port error"},
      {"ends just before", base, 5, ""},
      {"starts just after", base + 10, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = AddProxy(core, ProxyJson(c.port, c.multiply));
    if (c.msg.empty()) {
      EXPECT_EQ(answer["code"], 1) << answer;
      EXPECT_EQ(answer["data"]["port"], c.port);
    } else {
      ExpectFailure(answer, c.msg);
    }
  }
  // Indexes 2 and 3 go to the accepted cases in the order they were sent; the refusals between
  // left no gap.
  EXPECT_EQ(PortList(core, "-1"), json({{"1", Ports(base + 5, 5)}, {"2", Ports(base, 5)}, {"3", Ports(base + 10, 5)}}));
  ExpectFileMatchesDetailList(core);
}

TEST(AddProxyTest, OpenPortsSentComeBeforeTheOpenedOnes) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(3);
  json config = ProxyJson(base, 3);
  // Port 1 is not in the proxy's range, so it can appear in the answer only because it was sent.
  config["open_ports"] = {"1"};
  const json added = AddProxy(core, config);
  ASSERT_EQ(added["code"], 1) << added;
  std::vector<std::string> expected = {"1"};
  for (const std::string& port : PortTexts(base, 3)) expected.push_back(port);
  EXPECT_EQ(added["data"]["open_ports"], json(expected));
  ExpectFileMatchesDetailList(core);
}

TEST(AddProxyTest, ABusyPortMovesTheRangePastIt) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(8);
  asio::io_context io;
  // Held for the whole test. The request wants base to base+4 and meets this port, so the range
  // restarts at base+3 and ends at base+7, which is why eight free ports are needed.
  asio::ip::tcp::acceptor holder(io, {asio::ip::tcp::v4(), static_cast<unsigned short>(base + 2)});

  // The open_ports sent go with the try that failed: the moved range lists only its own.
  json config = ProxyJson(base, 5);
  config["open_ports"] = {"1"};
  const json added = AddProxy(core, config);
  ASSERT_EQ(added["code"], 1) << added;
  EXPECT_EQ(added["data"]["port"], base + 3);
  EXPECT_EQ(added["data"]["open_ports"], json(PortTexts(base + 3, 5)));
  EXPECT_EQ(PortList(core, "-1"), json({{"1", Ports(base + 3, 5)}}));
  // The two ports below the busy one belong to the failed try and must not be left listening.
  EXPECT_FALSE(Accepts(base));
  EXPECT_FALSE(Accepts(base + 1));
  EXPECT_TRUE(Accepts(base + 3));
  EXPECT_TRUE(Accepts(base + 7));
  ExpectFileMatchesDetailList(core);
}

// Another program's long run of ports: the range steps past it in one request, and proxy.json
// is written once, for the proxy that opened (not once per try).
TEST(AddProxyTest, ALongBusyRunIsSteppedOverWithOneWriteOfTheFile) {
  CoreProcess core;
  constexpr std::int64_t kBusy = 200;
  // Room for the held ports and for the five the proxy ends up with behind them: base to base+199
  // are busy, so it must open at base+200.
  const std::int64_t base = FreePortRun(kBusy + 5);
  asio::io_context io;
  std::vector<asio::ip::tcp::acceptor> holders;
  for (std::int64_t port = base; port < base + kBusy; ++port) {
    holders.emplace_back(io, asio::ip::tcp::endpoint(asio::ip::tcp::v4(), static_cast<unsigned short>(port)));
  }
  // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting for
  // another event.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // The directory is watched because a watch on the file itself would follow the old inode once a
  // new file is renamed over it. It is set up just before the request, so that earlier writes do
  // not count.
  ASSERT_GE(inotify_add_watch(watch, core.ConfigFile().parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);

  const json added = AddProxy(core, ProxyJson(base, 5));
  ASSERT_EQ(added["code"], 1) << added;
  EXPECT_EQ(added["data"]["port"], base + kBusy);
  EXPECT_EQ(PortList(core, "-1"), json({{"1", Ports(base + kBusy, 5)}}));

  int writes = 0;
  // The buffer is read as inotify_event records, so it needs their alignment.
  alignas(inotify_event) char events[64 * 1024];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (const char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Only a rename onto proxy.json counts as a write. The name is present only when len is not
      // zero.
      if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && std::string(event->name) == "proxy.json") ++writes;
      // Records vary in size: the header is followed by len bytes of padded name, so a fixed step
      // would land in the middle of a record.
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(writes, 1);
  ExpectFileMatchesDetailList(core);
}

TEST(ChangeProxyTest, NewSettingsReachTheRecordTheFileAndNewPorts) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(4);
  ASSERT_EQ(AddProxy(core, ProxyJson(base, 2))["code"], 1);

  // No port: the proxy keeps its lowest listening one. The range grows by one port.
  const json changed = ChangeProxy(core, {{"index", 1},
                                          {"name", "renamed"},
                                          {"country", "de"},
                                          {"multiply", 3},
                                          {"session_time", 10},
                                          {"proxy_url", "other.test:1234"}});
  EXPECT_EQ(changed, json({{"code", 1}, {"data", "change success"}, {"msg", "ok"}}));
  const json stored = StoredProxies(core)[0];
  EXPECT_EQ(stored["port"], base);
  EXPECT_EQ(stored["multiply"], 3);
  EXPECT_EQ(stored["name"], "renamed");
  EXPECT_EQ(stored["country"], "de");
  // The request sent no zone, and the record is expected to hold an empty one.
  EXPECT_EQ(stored["zone"], "");
  EXPECT_EQ(stored["proxy_url"], "other.test:1234");
  EXPECT_EQ(PortList(core, "1"), json({{"1", Ports(base, 3)}}));
  EXPECT_TRUE(Accepts(base + 2));
  ExpectFileMatchesDetailList(core);
  const json file = json::parse(core.ConfigFileText());
  // open_ports still lists the two ports from the add, although three now listen: the added port
  // shows in multiply and in /getPortList, not here.
  EXPECT_EQ(file["contact"]["proxies"][0]["open_ports"], json(PortTexts(base, 2)));

  // A bare host gets the default port; no lower bound on the number of ports here.
  EXPECT_EQ(ChangeProxy(core, {{"index", 1}, {"port", base}, {"multiply", 0}, {"proxy_url", "bare.test"}})["code"], 1);
  EXPECT_EQ(StoredProxies(core)[0]["proxy_url"], "bare.test:4950");
  EXPECT_EQ(StoredProxies(core)[0]["multiply"], 0);
}

TEST(ChangeProxyTest, RefusalsChangeNothing) {
  CoreProcess core;
  // The proxy takes only the first two ports. The rest leave base+50 free and well away from it
  // for the unknown index case.
  const std::int64_t base = FreePortRun(60);
  ASSERT_EQ(AddProxy(core, ProxyJson(base, 2))["code"], 1);
  // The record and the file are both kept, since a refusal could leave either one changed.
  const json before = StoredProxies(core);
  const std::string file_before = core.ConfigFileText();

  // An unknown index fails in two ways. Without a port the core looks for the proxy's lowest
  // listening one, finds none for index 5 and answers "index is invalid"; index 9 comes with a
  // port, gets past that and fails as "index not exist".
  ExpectRefusals(
      core, "/changeProxy",
      {
          {"no config", "", "config is invalid"},
          {"index as text", ConfigQuery({{"index", "1"}}), "config is invalid"},
          {"no index", ConfigQuery({{"port", base}, {"multiply", 1}}), "index is required"},
          {"no port and no listener", ConfigQuery({{"index", 5}, {"multiply", 1}}), "index is invalid"},
          {"too many ports", ConfigQuery({{"index", 1}, {"multiply", 1001}}),
           "Port format must be less than or equal to 1000"},
          {"negative port", ConfigQuery({{"index", 1}, {"port", -1}, {"multiply", 2}}), "port error"},
          {"unknown index", ConfigQuery({{"index", 9}, {"port", base + 50}, {"multiply", 1}}), "index not exist"},
          {"sticky without a session time", ConfigQuery({{"index", 1}, {"ip_type", 2}, {"session_time", 0}}),
           "session_time must be 1 or more for a sticky proxy"},
      });
  EXPECT_EQ(StoredProxies(core), before);
  EXPECT_EQ(core.ConfigFileText(), file_before);
  EXPECT_EQ(PortList(core, "-1"), json({{"1", Ports(base, 2)}}));
  // The port named with the unknown index must not have been opened on the way to the refusal.
  EXPECT_FALSE(Accepts(base + 50));
}

TEST(DeleteProxyTest, RemovesInOrderAndStopsAtTheFirstUnknownIndex) {
  CoreProcess core;
  const std::int64_t base = FreePortRun(6);
  // Gives indexes 1, 2 and 3, with two ports each.
  for (std::int64_t port : {base, base + 2, base + 4}) ASSERT_EQ(AddProxy(core, ProxyJson(port, 2))["code"], 1);

  // The last case, [1,7], is answered as a failure but still deletes proxy 1 before it stops at 7:
  // nothing is rolled back, and the checks below count on that. The space at the end of "index is
  // required " is part of the expected text.
  ExpectRefusals(core, "/deleteProxy",
                 {
                     {"no index", "", "index is required "},
                     {"empty index", "index=", "index is required "},
                     {"not a list", "index=7", "config is invalid"},
                     {"not integers", "index=%5B%221%22%5D", "config is invalid"},
                     {"unknown index", "index=%5B7%5D", "index not exist"},
                     {"known then unknown", "index=%5B1%2C7%5D", "index not exist"},
                 });
  EXPECT_EQ(core.Get("/deleteProxy?index=%5B3%5D").body, R"({"code":1,"data":null,"msg":"ok"})");

  // Proxy 1 went with the refused list and proxy 3 with the accepted one, so only the middle proxy
  // is left.
  EXPECT_EQ(PortList(core, "-1"), json({{"2", Ports(base + 2, 2)}}));
  EXPECT_FALSE(Accepts(base));
  EXPECT_FALSE(Accepts(base + 4));
  ASSERT_EQ(StoredProxies(core).size(), 1u);
  ExpectFileMatchesDetailList(core);

  // Freed ports can be taken again; the new proxy numbers on from the largest stored index.
  const json again = AddProxy(core, ProxyJson(base, 2));
  EXPECT_EQ(again["code"], 1) << again;
  // The largest index still stored is 2, so 3 is given out a second time after its first holder
  // was deleted.
  EXPECT_EQ(again["data"]["index"], 3);
  EXPECT_TRUE(Accepts(base));
}

}  // namespace
}  // namespace qor::Api
