/*
 * Splits and joins host:port texts and builds listen endpoints. Failures come back as the error
 * half of a Result, with the offending address in the text.
 */
#include "util/net_address.h"

#include <asio/ip/address.hpp>

namespace qor {

Result<HostPort> SplitHostPort(std::string_view address) {
  // The last colon separates the port: "[::1]:80" gives "[::1]" and "80", while "::1" leaves the
  // host ":", refused below as too many colons.
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    return {{}, Error("address " + std::string(address) + ": missing port in address")};
  }
  std::string_view host = address.substr(0, colon);
  const std::string_view port = address.substr(colon + 1);
  if (!host.empty() && host.front() == '[') {
    // A lone "[" fails here too, so the host has at least two characters when the brackets are cut
    // off.
    if (host.back() != ']') return {{}, Error("address " + std::string(address) + ": missing ']' in address")};
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return {{}, Error("address " + std::string(address) + ": too many colons in address")};
  }
  // Catches brackets left inside, such as "a]b:80" or "[[::1]]:80".
  if (host.find_first_of("[]") != std::string_view::npos) {
    return {{}, Error("address " + std::string(address) + ": unexpected bracket in address")};
  }
  return {{std::string(host), std::string(port)}, {}};
}

std::string JoinHostPort(std::string_view host, std::int64_t port) {
  if (host.find(':') != std::string_view::npos) return "[" + std::string(host) + "]:" + std::to_string(port);
  return std::string(host) + ":" + std::to_string(port);
}

bool IsWildcardV4(std::string_view ip) { return ip == "0.0.0.0"; }

Result<asio::ip::tcp::endpoint> ListenEndpoint(std::string_view ip, std::int64_t port) {
  // Must precede the narrowing cast, which would turn 65536 into port 0.
  if (port < 0 || port > 65535) {
    return {{}, Error("listen tcp " + JoinHostPort(ip, port) + ": invalid port")};
  }
  const auto port16 = static_cast<unsigned short>(port);
  if (IsWildcardV4(ip)) {
    // Dual stack when the host has IPv6; the caller falls back when it has not.
    return {asio::ip::tcp::endpoint(asio::ip::address_v6::any(), port16), {}};
  }
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(std::string(ip), ec);
  if (ec) return {{}, Error("listen tcp " + JoinHostPort(ip, port) + ": " + ec.message())};
  return {asio::ip::tcp::endpoint(address, port16), {}};
}

}  // namespace qor
