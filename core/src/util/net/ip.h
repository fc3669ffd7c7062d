#pragma once
// IP literals as the wire protocols need them.

#include <asio/ip/address.hpp>
#include <optional>
#include <string_view>

namespace qor::net {

// A bare IPv4 or IPv6 literal ("10.0.0.1", "::1", "::ffff:10.0.0.1"); no brackets, no zone,
// no port. Anything else (a host name) is nullopt.
std::optional<asio::ip::address> ParseIP(std::string_view text);

// The IPv4 form of an IPv4 address or an IPv4-mapped IPv6 address; nullopt for other IPv6.
std::optional<asio::ip::address_v4> AsIPv4(const asio::ip::address& address);

}  // namespace qor::net
