#pragma once
// "Proxy-Authorization: Basic base64(user:password)".

#include <optional>
#include <string>
#include <string_view>

namespace provsim {

struct Credentials {
  std::string username;
  std::string password;
};

// Nothing unless the value is the Basic scheme with valid base64 of a text holding a colon.
std::optional<Credentials> ParseBasicAuthorization(std::string_view value);

}  // namespace provsim
