/*
 * Turns target text into host and port and back again. ParseHostPort serves "host:port" and
 * insists on the port, while ParseAbsoluteHttpUri falls back to 80 and also yields the path and
 * query for the target. Both rely on SplitAuthority, which takes the brackets off an IPv6 host;
 * ToString puts them back.
 */
#include "upstream/target_address.h"

#include <charconv>

#include "upstream/http_head.h"

namespace provsim {
namespace {

qor::Error ParsePort(std::string_view text, std::uint16_t& port) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text fails in std::from_chars, so a missing port is an error here. The range check has
  // to precede the narrowing: 70000 would otherwise become port 4464.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
    return qor::Error("bad port: " + std::string(text));
  }
  port = static_cast<std::uint16_t>(value);
  return {};
}

// Splits "host[:port]"; `port_text` stays empty without a port.
qor::Error SplitAuthority(std::string_view authority, std::string& host, std::string_view& port_text) {
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return qor::Error("bad address: " + std::string(authority));
    // In "[::1]:443" the bracket closes at 4, so the host is "::1" and the port text "443".
    // `port_text` is a view into `authority` and must not outlive its characters.
    host = std::string(authority.substr(1, close - 1));
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return qor::Error("bad address: " + std::string(authority));
    port_text = rest.empty() ? rest : rest.substr(1);
  } else {
    const auto colon = authority.rfind(':');
    host = std::string(authority.substr(0, colon));
    port_text = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    // After the cut at the last colon, one left over means an IPv6 address without brackets, such
    // as "::1:80", where address and port cannot be told apart.
    if (host.find(':') != std::string::npos) return qor::Error("bad address: " + std::string(authority));
  }
  if (host.empty()) return qor::Error("bad address: " + std::string(authority));
  return {};
}

}  // namespace

std::string TargetAddress::ToString() const {
  // The brackets keep the address's own colons apart from the one before the port: "::1" with 443
  // gives "[::1]:443".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

qor::Result<TargetAddress> ParseHostPort(std::string_view authority) {
  TargetAddress target;
  std::string_view port_text;
  if (auto err = SplitAuthority(authority, target.host, port_text)) return {{}, err};
  if (auto err = ParsePort(port_text, target.port)) return {{}, err};
  return {std::move(target), {}};
}

qor::Result<AbsoluteUri> ParseAbsoluteHttpUri(std::string_view uri) {
  constexpr std::string_view kScheme = "http://";
  if (uri.size() < kScheme.size() || !EqualsIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) {
    return {{}, qor::Error("not an absolute http URI")};
  }
  uri.remove_prefix(kScheme.size());
  const auto path_at = uri.find_first_of("/?");
  std::string_view authority = uri.substr(0, path_at);
  // User information is cut off before the split, since the colon in "user:pw@host" would be taken
  // for part of the host or port.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  AbsoluteUri result;
  std::string_view port_text;
  if (auto err = SplitAuthority(authority, result.target.host, port_text)) return {{}, err};
  result.target.port = 80;
  if (!port_text.empty()) {
    if (auto err = ParsePort(port_text, result.target.port)) return {{}, err};
  }
  result.origin_form = path_at == std::string_view::npos ? "/" : std::string(uri.substr(path_at));
  if (result.origin_form.starts_with('?')) result.origin_form.insert(0, "/");
  return {std::move(result), {}};
}

}  // namespace provsim
