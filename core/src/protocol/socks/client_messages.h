#pragma once
// The SOCKS5 client's messages to an upstream proxy and its checks of the answers, apart from
// the connection. `addr` is the destination asked for; every error text names it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace qor::socks {

// Texts of the reply codes, index = REP octet; 0 (success) is empty, 9 and above "unknown error".
std::string_view ReplyMessage(std::uint8_t rep);

// The destination port text as a number in 1…65535.
Result<std::uint16_t> ParseDestinationPort(std::string_view text);

// 05 02 00 02 when the credentials fit a sub-negotiation message (user name of 1…255 octets,
// password of at most 255), else 05 01 00.
std::vector<std::uint8_t> ClientGreeting(std::string_view user, std::string_view password);

// The method the proxy chose, from its two-octet answer to the greeting.
Result<std::uint8_t> ParseMethodChoice(std::span<const std::uint8_t, 2> answer, const std::string& addr);

// 01 ULEN user PLEN password. Credentials longer than a length octet can say are an error.
Result<std::vector<std::uint8_t>> AuthRequest(std::string_view user, std::string_view password,
                                              const std::string& addr);
// The proxy's two-octet answer to the sub-negotiation; its version octet is not examined.
Error CheckAuthAnswer(std::span<const std::uint8_t, 2> answer, const std::string& addr);

// 05 01 00, the address (IPv4, IPv6 or a name of at most 255 octets) and the port.
Result<std::vector<std::uint8_t>> ConnectRequest(std::string_view host, std::uint16_t port);

// The bound address that follows a reply's first four octets: its length, or for a name the
// length octet that comes first.
struct BoundAddress {
  std::size_t length = 0;
  bool lengthOctetFirst = false;
};
// Checks VER REP RSV ATYP of the reply (the version octet is not examined).
Result<BoundAddress> ParseReplyHead(std::span<const std::uint8_t, 4> head, const std::string& addr);
// A bound name must be at least two octets long.
Error CheckBoundNameLength(std::uint8_t length, const std::string& addr);

}  // namespace qor::socks
