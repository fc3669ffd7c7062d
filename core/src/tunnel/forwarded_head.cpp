/*
 * Rewrites a request head in one pass, line by line: the request line goes first with the
 * credential line behind it, then the other lines except the hop fields. Kept lines retain their
 * own endings.
 */
#include "tunnel/forwarded_head.h"

#include <array>

#include "protocol/httputil/header_fields.h"

namespace qor::CommonTcp {

namespace {

constexpr std::array<std::string_view, 2> kHopFields = {"Proxy-Authorization", "Proxy-Connection"};

bool IsHopField(std::string_view line) {
  // Without a colon the name is the whole line, which the size test below rejects.
  const std::string_view name = line.substr(0, line.find(':'));
  for (const std::string_view hop : kHopFields) {
    if (name.size() < line.size() && httputil::EqualsIgnoringCase(name, hop)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> ForwardedHead(std::span<const std::uint8_t> head, std::string_view authorization) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  std::vector<std::uint8_t> out;
  out.reserve(head.size() + authorization.size());
  const auto append = [&out](std::string_view octets) { out.insert(out.end(), octets.begin(), octets.end()); };
  bool requestLine = true;
  for (std::size_t start = 0; start < text.size();) {
    // An unterminated tail counts as a line: in "ab\ncd" from 3, npos is cut to 4, so end is 5.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    if (requestLine) {
      append(line);
      if (line.ends_with("\r\n")) append(authorization);
      requestLine = false;
    } else if (!IsHopField(line)) {
      append(line);
    }
  }
  return out;
}

}  // namespace qor::CommonTcp
