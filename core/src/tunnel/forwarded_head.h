#pragma once
// A plain-HTTP request head as the proxy sends it on: the client's own proxy fields
// (Proxy-Authorization, Proxy-Connection) are for this hop alone and never travel further, and
// the account's credential line, when there is one, follows the request line.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qor::CommonTcp {

// authorization: a whole "Proxy-Authorization: ...\r\n" line, or empty for none. It goes right
// after a request line that ends in "\r\n"; a head whose request line does not is sent without it.
std::vector<std::uint8_t> ForwardedHead(std::span<const std::uint8_t> head, std::string_view authorization);

}  // namespace qor::CommonTcp
