#pragma once
// An HTTP/1.x request head: request line and header fields. No I/O.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace provsim {

struct HttpHead {
  std::string method;
  std::string target;
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;

  // First field of that name, compared without case; values without surrounding blanks.
  std::optional<std::string> Header(std::string_view name) const;
  // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "Connection: keep-alive".
  bool KeepsAlive() const;
};

// `head` runs up to and including the blank line.
qor::Result<HttpHead> ParseHttpHead(std::string_view head);

// The head again, with the request target replaced and the named fields left out.
std::string RewriteHttpHead(const HttpHead& head, std::string_view target,
                            const std::vector<std::string_view>& drop_fields);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace provsim
