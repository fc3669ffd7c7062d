/*
 * Converts SOCKS5 address and port fields to and from octets and builds target text. The append
 * functions add at the end of the caller's buffer, so the order of calls is the order on the wire.
 */
#include "protocol/socks/address.h"

#include "protocol/socks/structs.h"
#include "util/net/ip.h"

namespace qor::socks {

void AppendAddress(std::vector<std::uint8_t>& out, const asio::ip::address& address) {
  if (const auto v4 = net::AsIPv4(address)) {
    const auto octets = v4->to_bytes();
    out.push_back(ATYP_IPV4);
    out.insert(out.end(), octets.begin(), octets.end());
    return;
  }
  // Reached only when AsIPv4 gave nothing; asio's to_v6 throws for an IPv4 address.
  const auto octets = address.to_v6().to_bytes();
  out.push_back(ATYP_IPV6);
  out.insert(out.end(), octets.begin(), octets.end());
}

// High octet first: 8080 is 0x1F90 and becomes 1F 90.
void AppendPort(std::vector<std::uint8_t>& out, std::uint16_t port) {
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

std::uint16_t ReadPort(std::span<const std::uint8_t, 2> octets) {
  return static_cast<std::uint16_t>((octets[0] << 8) | octets[1]);
}

std::string JoinTarget(const std::string& host, const std::string& port) {
  if (host.find(':') != std::string::npos) return "[" + host + "]:" + port;
  return host + ":" + port;
}

}  // namespace qor::socks
