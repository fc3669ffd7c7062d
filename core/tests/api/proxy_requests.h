#pragma once
// Requests and checks shared by the tests of the proxy routes.

#include <gtest/gtest.h>

#include <cstdint>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core_process.h"

namespace qor::Api::testing {

// A proxy as a script would send it.
inline nlohmann::json ProxyJson(std::int64_t port, std::int64_t multiply,
                                const std::string& proxy_url = "upstream.test") {
  return {{"name", "p" + std::to_string(port)},
          {"zone", "resi"},
          {"port", port},
          {"multiply", multiply},
          {"proxy_url", proxy_url}};
}

inline nlohmann::json AddProxy(const CoreProcess& core, const nlohmann::json& config) {
  return core.Envelope("/addProxy?" + ConfigQuery(config));
}

inline nlohmann::json ChangeProxy(const CoreProcess& core, const nlohmann::json& config) {
  return core.Envelope("/changeProxy?" + ConfigQuery(config));
}

inline nlohmann::json StoredProxies(const CoreProcess& core) {
  const nlohmann::json proxies = core.Envelope("/getProxyDetailList")["data"]["contact"]["proxies"];
  return proxies.is_null() ? nlohmann::json::array() : proxies;
}

inline nlohmann::json PortList(const CoreProcess& core, const std::string& index) {
  return core.Envelope("/getPortList?index=" + index)["data"];
}

// Asks the simulator's IP-echo host "ip.sim" for its report through the proxy port `port` (an
// absolute-URI GET, as a browser sends to an HTTP proxy). A discarded value when no report came back.
inline nlohmann::json EchoThroughProxy(std::int64_t port) {
  httplib::Client client("ip.sim", 80);
  client.set_proxy("127.0.0.1", static_cast<int>(port));
  client.set_connection_timeout(5);
  client.set_read_timeout(20);
  const auto answer = client.Get("/");
  if (!answer || answer->status != 200) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(answer->body, nullptr, false);
}

// A failure envelope: code -1, the text, {} as data.
inline void ExpectFailure(const nlohmann::json& envelope, const std::string& msg) {
  EXPECT_EQ(envelope, nlohmann::json({{"code", -1}, {"data", nlohmann::json::object()}, {"msg", msg}}));
}

// A request that must fail: a name for the report, the query after "?", the failure text.
struct RefusalCase {
  std::string name;
  std::string query;
  std::string msg;
};

inline void ExpectRefusals(const CoreProcess& core, const std::string& route, const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailure(core.Envelope(route + "?" + c.query), c.msg);
  }
}

// The file holds what the API lists, each proxy with empty credentials.
inline void ExpectFileMatchesDetailList(const CoreProcess& core) {
  const nlohmann::json file = nlohmann::json::parse(core.ConfigFileText(), nullptr, false);
  ASSERT_TRUE(file.is_object()) << core.ConfigFileText();
  const nlohmann::json listed = core.Envelope("/getProxyDetailList")["data"];
  for (const char* key : {"proxy_url", "proxy_service_type", "proxy_name"}) EXPECT_EQ(file[key], listed[key]) << key;
  const nlohmann::json listed_proxies = StoredProxies(core);
  const nlohmann::json& file_proxies = file["contact"]["proxies"];
  ASSERT_EQ(file_proxies.size(), listed_proxies.size()) << core.ConfigFileText();
  for (std::size_t i = 0; i < file_proxies.size(); ++i) {
    for (const auto& [key, value] : listed_proxies[i].items()) EXPECT_EQ(file_proxies[i][key], value) << key;
    EXPECT_EQ(file_proxies[i]["username"], "");
    EXPECT_EQ(file_proxies[i]["password"], "");
  }
}

}  // namespace qor::Api::testing
