#pragma once
// SOCKS5 address fields: ATYP, the address octets and the port, as requests and replies carry
// them.

#include <asio/ip/address.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor::socks {

// ATYP_IPV4 and 4 octets for an IPv4 or IPv4-mapped IPv6 address, else ATYP_IPV6 and 16 octets.
void AppendAddress(std::vector<std::uint8_t>& out, const asio::ip::address& address);
void AppendPort(std::vector<std::uint8_t>& out, std::uint16_t port);

// Two octets, big-endian.
std::uint16_t ReadPort(std::span<const std::uint8_t, 2> octets);

// "host:port", or "[host]:port" when the host text holds a colon.
std::string JoinTarget(const std::string& host, const std::string& port);

}  // namespace qor::socks
