// The upstream credential composer: which account the upstream sees, and which exit IP it is
// asked for.

#include <cstdio>

#include "tunnel/tcp_proxy.h"
#include "tunnel/zone/md5.h"

namespace qor::CommonTcp {

namespace {

// Sticky sessions without a stated time last this many minutes.
constexpr std::int64_t kDefaultSessionMinutes = 5;

// One client on one port keeps its exit IP until the port's session counter moves.
std::string SessionId(std::string_view remoteHost, std::string_view localPort, const qor::Proxy::ItemConfig& item) {
  std::string key;
  key.append(remoteHost).append("_").append(localPort).append("_");
  key.append(item.Country).append(item.State).append(item.City);
  key.append("_").append(std::to_string(item.Session));
  return zone::Md5(key).substr(0, 8);
}

void PrintProxyUrl(const std::string& url) {
  const std::string line = "ProxyUrl: " + url + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);  // one call, so lines of parallel connections never mix
}

}  // namespace

zone::Auth Proxy::GetProxyDomainAndAuthKey(std::string_view remoteHost, std::string_view localPort,
                                           const qor::Proxy::ItemConfig& item, std::string_view clientUser,
                                           std::string_view clientPassword) const {
  zone::Auth auth;
  auth.Account = clientUser.empty() ? item.Username : std::string(clientUser);
  auth.Password = clientPassword.empty() ? item.Password : std::string(clientPassword);
  auth.Region = item.Country;
  auth.State = item.State;
  auth.City = item.City;
  auth.Asn = item.Asn;
  auth.Params["zone"] = item.Zone;
  if (item.SessionTime != 0) {
    auth.Params["session"] = SessionId(remoteHost, localPort, item);
    auth.Params["sessTime"] = std::to_string(item.SessionTime < 0 ? kDefaultSessionMinutes : item.SessionTime);
  }
  auth.GenerateParams();

  const UpstreamService upstream = Upstream();
  auth.ProxyUrl = item.ProxyUrl.empty() ? upstream.url : item.ProxyUrl;
  auth.ProxyServiceType = upstream.serviceType;
  PrintProxyUrl(auth.ProxyUrl);
  return auth;
}

}  // namespace qor::CommonTcp
