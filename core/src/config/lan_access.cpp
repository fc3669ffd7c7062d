#include "config/lan_access.h"

#include <algorithm>

namespace qor::Proxy {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

const std::vector<std::string>& LanNetworks() {
  static const std::vector<std::string> networks{
      "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16", "100.64.0.0/10", "fc00::/7", "fe80::/10",
  };
  return networks;
}

bool IsLanAccessOn(const AllowedClients& allowedClients) {
  if (!allowedClients) return false;
  // One missing network is enough for off, even when the other six are listed.
  return std::all_of(LanNetworks().begin(), LanNetworks().end(),
                     [&](const std::string& network) { return Contains(*allowedClients, network); });
}

AllowedClients WithLanAccess(const AllowedClients& allowedClients, bool on) {
  std::vector<std::string> list;
  // Known networks are dropped in both cases, then appended once if on, so switching on twice adds
  // no duplicates.
  for (const std::string& entry : allowedClients.value_or(std::vector<std::string>{})) {
    if (!Contains(LanNetworks(), entry)) list.push_back(entry);
  }
  if (on) list.insert(list.end(), LanNetworks().begin(), LanNetworks().end());
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace qor::Proxy
