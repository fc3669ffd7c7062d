#pragma once
// The client's user/password sub-negotiation message: VER ULEN UNAME PLEN PASSWD.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "util/error.h"

namespace qor::socks {

struct UserPass {
  std::string user;
  std::string password;
};

// Credentials taken from one read. The user name is ULEN octets from offset 2; the password is
// everything after the PLEN octet (the VER and PLEN octets are not consulted). A message too
// short to hold its user name and the PLEN octet is an error.
Result<UserPass> ParseUserPass(std::span<const std::uint8_t> message);

// The server's answer: 0x01, then 0x00 (accepted) or 0x01 (refused).
std::array<std::uint8_t, 2> UserPassAnswer(bool accepted);

}  // namespace qor::socks
