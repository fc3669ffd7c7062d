#pragma once
// What the core serves: the upstream service and the configured proxies, as kept in proxy.json.
// The control API's reduced views of them are JSON forms only (config/config_json.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::Proxy {

// One configured proxy: a range of local ports with its targeting and session settings.
struct ItemConfig {
  std::int64_t Index = 0;
  std::string Name;
  std::string Zone;
  std::string Country;
  std::string State;
  std::string City;
  std::string Asn;
  std::int64_t Session = 0;      // starting value of each port's session counter
  std::int64_t SessionTime = 0;  // sticky minutes; 0 = rotating, negative = 5
  std::int64_t IpType = 0;       // 1 rotating, 2 sticky (display only)
  std::int64_t Port = 0;
  std::int64_t Multiply = 0;
  std::string Username;  // in memory only: the file always holds ""
  std::string Password;  // in memory only: the file always holds ""
  std::string ProxyUrl;  // empty = the Config's
  std::string ProxyServerRegion;
  std::optional<std::vector<std::string>> OpenPorts;  // absent is written as null

  friend bool operator==(const ItemConfig&, const ItemConfig&) = default;
};

struct Contact {
  std::vector<ItemConfig> Proxies;
  friend bool operator==(const Contact&, const Contact&) = default;
};

struct Config {
  std::string ProxyUrl;
  std::string ProxyServiceType;
  std::string ProxyName;
  Contact contact;
  // Extra client networks (CIDR texts) admitted to the proxy ports besides loopback and private
  // ones. Absent unless the user adds it, and then kept as it is.
  std::optional<std::vector<std::string>> AllowedClients;

  friend bool operator==(const Config&, const Config&) = default;
};

// The configuration of a first start: "127.0.0.1:4950", "http", "TcpProxy", no proxies.
Config DefaultConfig();

}  // namespace qor::Proxy
