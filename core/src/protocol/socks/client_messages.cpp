#include "protocol/socks/client_messages.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>

#include "protocol/socks/address.h"
#include "protocol/socks/structs.h"
#include "util/net/ip.h"

namespace qor::socks {

namespace {

constexpr std::size_t kMaxField = 255;  // what one length octet can say
constexpr std::size_t kIPv4Size = 4;
constexpr std::size_t kIPv6Size = 16;
constexpr std::size_t kMinBoundName = 2;

std::string ProxyAt(const std::string& addr) { return "proxy: SOCKS5 proxy at " + addr; }

// Decimal with an optional sign, as the port text may carry one.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  // from_chars accepts "-" but not "+", so a plus is removed by hand. "+80" gives 80, while "+-80"
  // keeps its plus and is refused.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "80x". A number too large for 64 bits sets ec and
  // fails here as well.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The field must be at most 255 octets: the cast would turn a size of 256 into 0 while the octets
// still followed.
void AppendField(std::vector<std::uint8_t>& out, std::string_view field) {
  out.push_back(static_cast<std::uint8_t>(field.size()));
  out.insert(out.end(), field.begin(), field.end());
}

}  // namespace

std::string_view ReplyMessage(std::uint8_t rep) {
  static constexpr std::array<std::string_view, 9> kMessages{
      "",
      "general failure",
      "connection forbidden",
      "network unreachable",
      "host unreachable",
      "connection refused",
      "TTL expired",
      "command not supported",
      "address type not supported",
  };
  // Code 0 yields an empty text, which ParseReplyHead takes as success, so no failure code may
  // have an empty entry.
  return rep < kMessages.size() ? kMessages[rep] : "unknown error";
}

Result<std::uint16_t> ParseDestinationPort(std::string_view text) {
  const auto value = ParseInteger(text);
  if (!value) return {0, Error("proxy: failed to parse port number: " + std::string(text))};
  // Compared as a 64-bit value before the cast; 65536 would otherwise wrap to 0, and negative
  // numbers would become valid-looking ports.
  if (*value < 1 || *value > std::numeric_limits<std::uint16_t>::max()) {
    return {0, Error("proxy: port number out of range: " + std::string(text))};
  }
  return {static_cast<std::uint16_t>(*value), {}};
}

std::vector<std::uint8_t> ClientGreeting(std::string_view user, std::string_view password) {
  // An empty password is fine, but an empty user name means that user/password is not offered.
  if (!user.empty() && user.size() <= kMaxField && password.size() <= kMaxField) {
    return {kVersion, 2, Method_NO_AUTH, Method_USER_PASS};
  }
  return {kVersion, 1, Method_NO_AUTH};
}

Result<std::uint8_t> ParseMethodChoice(std::span<const std::uint8_t, 2> answer, const std::string& addr) {
  if (answer[0] != kVersion) {
    return {0, Error(ProxyAt(addr) + " has unexpected version " + std::to_string(answer[0]))};
  }
  if (answer[1] == Method_NO_ACCEPTABLE) return {0, Error(ProxyAt(addr) + " requires authentication")};
  return {answer[1], {}};
}

Result<std::vector<std::uint8_t>> AuthRequest(std::string_view user, std::string_view password,
                                              const std::string& addr) {
  // A proxy may pick user/password although it was not offered; a length octet cannot describe
  // longer credentials, and sending them anyway would garble the message.
  if (user.size() > kMaxField || password.size() > kMaxField) {
    return {{}, Error("proxy: user name or password too long for SOCKS5 proxy at " + addr)};
  }
  // User "ab" with password "c" becomes 01 02 61 62 01 63.
  std::vector<std::uint8_t> out{kUserPassVersion};
  AppendField(out, user);
  AppendField(out, password);
  return {std::move(out), {}};
}

Error CheckAuthAnswer(std::span<const std::uint8_t, 2> answer, const std::string& addr) {
  if (answer[1] != kUserPassSuccess) return Error(ProxyAt(addr) + " rejected username/password");
  return Error();
}

Result<std::vector<std::uint8_t>> ConnectRequest(std::string_view host, std::uint16_t port) {
  std::vector<std::uint8_t> out{kVersion, CMD_CONNECT, 0x00};
  if (const auto ip = net::ParseIP(host)) {
    AppendAddress(out, *ip);
  } else {
    if (host.size() > kMaxField) {
      return {{}, Error("proxy: destination host name too long: " + std::string(host))};
    }
    out.push_back(ATYP_DOMAIN);
    AppendField(out, host);
  }
  AppendPort(out, port);
  return {std::move(out), {}};
}

Result<BoundAddress> ParseReplyHead(std::span<const std::uint8_t, 4> head, const std::string& addr) {
  if (const std::string_view failure = ReplyMessage(head[1]); !failure.empty()) {
    return {{}, Error(ProxyAt(addr) + " failed to connect: " + std::string(failure))};
  }
  switch (head[3]) {
    case ATYP_IPV4:
      return {{kIPv4Size, false}, {}};
    case ATYP_IPV6:
      return {{kIPv6Size, false}, {}};
    case ATYP_DOMAIN:
      return {{0, true}, {}};
    default:
      return {{},
              Error("proxy: got unknown address type " + std::to_string(head[3]) + " from SOCKS5 proxy at " + addr)};
  }
}

Error CheckBoundNameLength(std::uint8_t length, const std::string& addr) {
  if (length < kMinBoundName) {
    return Error("proxy: got bound name of " + std::to_string(length) + " octets from SOCKS5 proxy at " + addr);
  }
  return Error();
}

}  // namespace qor::socks
