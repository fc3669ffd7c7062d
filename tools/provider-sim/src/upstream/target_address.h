#pragma once
// Where a client wants to go: "host:port" (IPv6 in brackets) or an absolute "http://" URI.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"

namespace provsim {

struct TargetAddress {
  std::string host;  // IPv6 without brackets
  std::uint16_t port = 0;

  std::string ToString() const;  // "host:port", "[v6]:port"
};

qor::Result<TargetAddress> ParseHostPort(std::string_view authority);

struct AbsoluteUri {
  TargetAddress target;
  std::string origin_form;  // path and query, "/" when empty
};

// Only "http://" URIs; the port defaults to 80.
qor::Result<AbsoluteUri> ParseAbsoluteHttpUri(std::string_view uri);

}  // namespace provsim
