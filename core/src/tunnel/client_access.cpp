/*
 * Decides whether a client address is admitted. The constructor sorts the configured texts into
 * IPv4 networks, IPv6 networks and unreadable entries, and Admits checks a parsed address against
 * the list of its family, then against this machine's own addresses. With an empty list only this
 * machine gets in.
 */
#include "tunnel/client_access.h"

#include <optional>

#include "util/net/ip.h"
#include "util/net/own_address.h"

namespace qor::CommonTcp {

namespace {

using asio::ip::address;
using asio::ip::network_v4;
using asio::ip::network_v6;

bool Contains(const network_v4& network, const asio::ip::address_v4& ip) {
  return network_v4(ip, network.prefix_length()).canonical() == network.canonical();
}

bool Contains(const network_v6& network, const asio::ip::address_v6& ip) {
  return network_v6(ip, network.prefix_length()).canonical() == network.canonical();
}

std::string_view WithoutZone(std::string_view ip) { return ip.substr(0, ip.find('%')); }

}  // namespace

ClientAccess::ClientAccess(const std::vector<std::string>& allowedClients) {
  for (const std::string& text : allowedClients) {
    const bool hasPrefix = text.find('/') != std::string::npos;
    std::error_code ec;
    // A single address is stored as a network of full prefix length, so Listed needs just one kind
    // of comparison.
    if (const auto single = net::ParseIP(text); single && !hasPrefix) {
      if (const auto v4 = net::AsIPv4(*single)) {
        v4_.emplace_back(*v4, 32);
      } else {
        v6_.emplace_back(single->to_v6(), 128);
      }
      continue;
    }
    if (const network_v4 network = asio::ip::make_network_v4(text, ec); !ec) {
      v4_.push_back(network);
      continue;
    }
    if (const network_v6 network = asio::ip::make_network_v6(text, ec); !ec) {
      v6_.push_back(network);
      continue;
    }
    unreadable_.push_back(text);
  }
}

bool ClientAccess::Admits(std::string_view ip) const {
  // The zone is cut off before parsing: "fe80::1%eth0" is looked up as fe80::1. A text that still
  // does not parse is refused.
  const std::optional<address> parsed = net::ParseIP(WithoutZone(ip));
  if (!parsed) return false;
  // The list first: it costs no system call, unlike looking up the interfaces.
  return Listed(*parsed) || net::IsThisMachine(*parsed);
}

bool ClientAccess::Listed(const address& ip) const {
  if (const auto v4 = net::AsIPv4(ip)) {
    for (const auto& network : v4_) {
      if (Contains(network, *v4)) return true;
    }
    return false;
  }
  for (const auto& network : v6_) {
    if (Contains(network, ip.to_v6())) return true;
  }
  return false;
}

}  // namespace qor::CommonTcp
