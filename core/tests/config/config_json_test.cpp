// The JSON forms of the configuration: each view writes exactly its members in order, and every
// record reads back as it was written.
#include "config/config_json.h"

#include <gtest/gtest.h>

#include "sample_item.h"
#include "util/json_text.h"

#include <optional>
#include <string>
#include <vector>

namespace qor::Proxy {
namespace {

// The sample with ports opened, so that every member has a value.
ItemConfig Sample() {
  ItemConfig item = SampleItem();
  item.OpenPorts = std::vector<std::string>{"12000", "12001"};
  return item;
}

std::vector<std::string> Keys(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

TEST(ConfigJson, EachViewWritesItsMembersInOrder) {
  const std::vector<std::string> list{"index", "name",         "zone",    "country", "state",   "city",
                                      "asn",   "session_time", "ip_type", "port",    "multiply"};
  std::vector<std::string> detail = list;
  detail.insert(detail.end(), {"proxy_url", "proxy_server_region"});
  const std::vector<std::string> whole{
      "index",        "name",    "zone", "country",  "state",    "city",     "asn",       "session",
      "session_time", "ip_type", "port", "multiply", "username", "password", "proxy_url", "proxy_server_region",
      "open_ports"};
  EXPECT_EQ(Keys(ToJson(Sample(), ItemView::ItemConfig4Get)), list);
  EXPECT_EQ(Keys(ToJson(Sample(), ItemView::ItemDetailListConfig4Get)), detail);
  EXPECT_EQ(Keys(ToJson(Sample(), ItemView::ItemConfig)), whole);
  EXPECT_EQ(ToJson(Sample(), ItemView::ItemConfig)["password"], "") << "views never carry credentials";
  EXPECT_EQ(ToJson(Sample(), /*with_credentials=*/true)["password"], "secret");
  EXPECT_EQ(ToJson(Sample(), ItemView::ItemConfig4Get)["session_time"], 30);
  EXPECT_EQ(ToJson(Sample(), ItemView::ItemDetailListConfig4Get)["proxy_server_region"], "America");

  Config config = DefaultConfig();
  config.contact.Proxies = {Sample()};
  config.AllowedClients = std::vector<std::string>{"10.0.0.0/8"};
  const Json ret = ToRetConfigJson(config, ItemView::ItemConfig4Get);
  EXPECT_EQ(Keys(ret), (std::vector<std::string>{"proxy_url", "proxy_service_type", "proxy_name", "contact"}));
  EXPECT_EQ(Keys(ret["contact"]["proxies"][0]), list);
}

TEST(ConfigJson, RecordsReadBackAsWritten) {
  ItemConfig withoutOpenPorts = Sample();
  withoutOpenPorts.OpenPorts.reset();
  ItemConfig empty;
  ItemConfig negative = Sample();
  negative.SessionTime = -1;
  negative.Port = -3;
  for (const ItemConfig& item : {Sample(), withoutOpenPorts, empty, negative}) {
    ItemConfig read;
    ASSERT_FALSE(DecodeItemConfig(ToJson(item, /*with_credentials=*/true), read));
    EXPECT_EQ(read, item) << ToJson(item, true).dump();
  }

  Config config = DefaultConfig();
  config.contact.Proxies = {Sample(), withoutOpenPorts};
  using Networks = std::optional<std::vector<std::string>>;
  for (const Networks& allowed : {Networks(), Networks(std::vector<std::string>{"192.168.0.0/16"})}) {
    config.AllowedClients = allowed;
    const std::string text = CompactJson(ToJson(config, /*with_credentials=*/true));
    Config read;
    ASSERT_FALSE(DecodeConfigText(text, read));
    EXPECT_EQ(read, config);
    EXPECT_EQ(CompactJson(ToJson(read, true)), text) << "written again octet for octet";
  }
}

}  // namespace
}  // namespace qor::Proxy
