#pragma once
// Which client addresses may use the proxy ports and the control API: this machine (loopback and
// its own addresses), plus the networks the configuration's allowed_clients lists (the private
// networks when LAN access is on, config/lan_access.h). Anything else would turn every port into
// an open proxy on the user's paid account.

#include <asio/ip/address.hpp>
#include <asio/ip/network_v4.hpp>
#include <asio/ip/network_v6.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace qor::CommonTcp {

class ClientAccess {
 public:
  ClientAccess() = default;
  // allowedClients: CIDR texts ("203.0.113.0/24", "2001:db8::/32") or single addresses.
  explicit ClientAccess(const std::vector<std::string>& allowedClients);

  // ip: an address text as the codecs pass it, possibly with an IPv6 zone ("fe80::1%eth0").
  bool Admits(std::string_view ip) const;

  // The allowedClients entries that are not networks; they admit nobody.
  const std::vector<std::string>& Unreadable() const { return unreadable_; }

 private:
  bool Listed(const asio::ip::address& ip) const;

  std::vector<asio::ip::network_v4> v4_;
  std::vector<asio::ip::network_v6> v6_;
  std::vector<std::string> unreadable_;
};

}  // namespace qor::CommonTcp
