#pragma once
// Reads the server name (TLS "server_name" extension, host-name entry) out of a TLS ClientHello
// without consuming it. Any error means the octets are not a ClientHello that names a host.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "util/error.h"

namespace qor::sni {

// Look-ahead limit: one TLS record of at most kLookAheadSize - 5 body octets is examined.
inline constexpr std::size_t kLookAheadSize = 4096;

// The name of the first host-name entry of the first server_name extension, or one of the
// errors "not TLS", "malformed client hello", "Not a ClientHello", "no extensions",
// "Not a hostname", "No hostname", "EOF" (record longer than the octets) or
// "bufio: buffer full" (record longer than the look-ahead).
Result<std::string> ServerNameFromBytes(std::span<const std::uint8_t> data);

}  // namespace qor::sni
