#include "api/caller_check.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <asio/ip/address.hpp>
#include <cctype>
#include <optional>

#include "util/net/own_address.h"

namespace qor::Api {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The host of "host", "host:port", "[v6]" or "[v6]:port", lower case.
std::string HostPart(std::string_view authority) {
  // "[::1]:8080" gives "::1". Without the closing bracket the result is empty, which is neither
  // "localhost" nor an address, so the checks below refuse it.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? std::string() : Lower(authority.substr(1, close - 1));
  }
  // One colon separates a port, so "localhost:80" becomes "localhost"; two or more, as in "::1",
  // must not be cut. With no colon at all, substr receives npos and keeps the whole text.
  const auto colon = authority.find(':');
  if (colon != std::string_view::npos && authority.find(':', colon + 1) != std::string_view::npos) {
    return Lower(authority);  // a bare IPv6 literal
  }
  return Lower(authority.substr(0, colon));
}

// make_address only parses literals and looks up no names, so a DNS name yields nullopt whatever
// it would resolve to.
std::optional<asio::ip::address> AddressOf(const std::string& host) {
  std::error_code ec;
  const asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) return std::nullopt;
  return address;
}

}  // namespace

bool IsLocalOrigin(std::string_view origin) {
  const auto scheme_end = origin.find("://");
  // An opaque origin, which browsers send as "null", has no "://" and is refused here.
  if (scheme_end == std::string_view::npos) return false;
  std::string_view authority = origin.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find('/'));
  const std::string host = HostPart(authority);
  if (host == "localhost") return true;
  const auto address = AddressOf(host);
  return address && net::IsThisMachine(*address);
}

bool IsAllowedHost(std::string_view host_header) {
  const std::string host = HostPart(host_header);
  return host == "localhost" || AddressOf(host).has_value();
}

bool IsLoopbackHost(std::string_view host_header) {
  const std::string host = HostPart(host_header);
  if (host == "localhost") return true;
  const auto address = AddressOf(host);
  return address && address->is_loopback();
}

std::string_view BearerCredentials(std::string_view authorization) {
  constexpr std::string_view kScheme = "bearer ";
  if (authorization.size() <= kScheme.size() || Lower(authorization.substr(0, kScheme.size())) != kScheme) return {};
  return authorization.substr(kScheme.size());
}

bool SecretMatches(std::string_view given, std::string_view expected) {
  // CRYPTO_memcmp reads the same number of bytes from both buffers, so the sizes must be equal
  // before it is called.
  if (expected.empty() || given.size() != expected.size()) return false;
  return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

bool MayServe(const Caller& caller) {
  if (!caller.addressAdmitted) return false;
  if (caller.hasHost && !IsAllowedHost(caller.host)) return false;
  const std::string fetchSite = Lower(caller.secFetchSite);
  if (fetchSite == "cross-site") return false;
  if (!caller.origin.empty() && !IsLocalOrigin(caller.origin)) return false;
  if (caller.hasSecret) return true;
  return caller.onThisMachine && caller.hasHost && IsLoopbackHost(caller.host) && caller.origin.empty() &&
         (fetchSite.empty() || fetchSite == "none");
}

}  // namespace qor::Api
