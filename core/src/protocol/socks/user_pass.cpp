#include "protocol/socks/user_pass.h"

#include "protocol/socks/structs.h"

namespace qor::socks {

namespace {

constexpr std::size_t kUserOffset = 2;  // after VER and ULEN

}  // namespace

Result<UserPass> ParseUserPass(std::span<const std::uint8_t> message) {
  const std::size_t n = message.size();
  const std::size_t userLength = n >= kUserOffset ? message[1] : 0;
  const std::size_t passwordOffset = kUserOffset + userLength + 1;  // after PLEN
  if (n < passwordOffset) {
    return {{},
            Error("auth info data length error n=" + std::to_string(n) + " need=" + std::to_string(passwordOffset))};
  }
  const auto text = [&](std::size_t from, std::size_t to) {
    return std::string(message.begin() + static_cast<std::ptrdiff_t>(from),
                       message.begin() + static_cast<std::ptrdiff_t>(to));
  };
  return {{text(kUserOffset, kUserOffset + userLength), text(passwordOffset, n)}, {}};
}

std::array<std::uint8_t, 2> UserPassAnswer(bool accepted) {
  return {kUserPassVersion, accepted ? kUserPassSuccess : kUserPassFailure};
}

}  // namespace qor::socks
