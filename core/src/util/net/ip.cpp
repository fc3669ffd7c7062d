/*
 * Parses bare IP literals without throwing and reduces IPv4-mapped IPv6 addresses to plain IPv4.
 */
#include "util/net/ip.h"

#include <string>

namespace qor::net {

std::optional<asio::ip::address> ParseIP(std::string_view text) {
  // make_address takes a zone, as in "fe80::1%eth0", so a percent sign is refused before parsing.
  if (text.empty() || text.find('%') != std::string_view::npos) return std::nullopt;
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  return address;
}

std::optional<asio::ip::address_v4> AsIPv4(const asio::ip::address& address) {
  if (address.is_v4()) return address.to_v4();
  if (address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return std::nullopt;
}

}  // namespace qor::net
