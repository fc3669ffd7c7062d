#pragma once
// The server's reply to a SOCKS5 request: 05 REP 00 ATYP BND.ADDR BND.PORT.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor::socks {

// The reply naming addr ("ip:port"). An address that is not an IP literal is sent as 0.0.0.0;
// a port that is not a decimal number up to 65535 as 0.
std::vector<std::uint8_t> EncodeReply(std::uint8_t rep, std::string_view addr);

}  // namespace qor::socks
