#pragma once
// host:port texts and listen addresses.

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"

namespace qor {

struct HostPort {
  std::string host;
  std::string port;
};

// Splits "host:port" or "[v6]:port". Missing port or stray brackets are errors.
Result<HostPort> SplitHostPort(std::string_view address);
// "host:port", or "[host]:port" when host holds a ":".
std::string JoinHostPort(std::string_view host, std::int64_t port);

bool IsWildcardV4(std::string_view ip);

// The endpoint to listen on for an IP literal ("0.0.0.0" listens on every interface, IPv6 too
// where the host has it).
Result<asio::ip::tcp::endpoint> ListenEndpoint(std::string_view ip, std::int64_t port);

}  // namespace qor
