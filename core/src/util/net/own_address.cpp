/*
 * Decides whether an address is local by reducing mapped IPv6 to IPv4, testing for loopback, then
 * walking the system's interface list until one entry matches.
 */
#include "util/net/own_address.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>

#include "util/net/ip.h"

namespace qor::net {

namespace {

bool SameAddress(const sockaddr* interface_address, const asio::ip::address& address) {
  if (interface_address->sa_family == AF_INET && address.is_v4()) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(interface_address);
    // s_addr is in network byte order and to_uint in host order, so one side must be converted.
    return address.to_v4().to_uint() == ntohl(in->sin_addr.s_addr);
  }
  if (interface_address->sa_family == AF_INET6 && address.is_v6()) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(interface_address);
    asio::ip::address_v6::bytes_type bytes;
    std::copy_n(in6->sin6_addr.s6_addr, 16, bytes.begin());
    return address.to_v6().to_bytes() == bytes;
  }
  return false;
}

}  // namespace

bool IsThisMachine(const asio::ip::address& given) {
  const asio::ip::address address = AsIPv4(given) ? asio::ip::address(*AsIPv4(given)) : given;
  if (address.is_loopback()) return true;
  ifaddrs* list = nullptr;
  // When the interfaces cannot be listed, the address counts as foreign.
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    // getifaddrs leaves ifa_addr null for an interface without an address.
    found = it->ifa_addr != nullptr && SameAddress(it->ifa_addr, address);
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace qor::net
