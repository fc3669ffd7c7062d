/*
 * Extracts a user name and password from a Basic authorization value, giving nothing when a step
 * fails.
 */
#include "upstream/basic_auth.h"

#include "crypto_text.h"
#include "upstream/http_head.h"

namespace provsim {

std::optional<Credentials> ParseBasicAuthorization(std::string_view value) {
  constexpr std::string_view kScheme = "Basic ";
  if (value.size() < kScheme.size() || !EqualsIgnoringCase(value.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  value.remove_prefix(kScheme.size());
  while (value.starts_with(' ')) value.remove_prefix(1);
  const auto decoded = Base64Decode(value);
  if (!decoded) return std::nullopt;
  // The first colon separates the two, so "bob:a:b" gives user "bob" and password "a:b"; either
  // side may be empty.
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

}  // namespace provsim
