#pragma once
// HTTP/1.x heads: a request's (request line and header fields) and a response's (status line and
// header fields). No I/O.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace provsim {

// The largest head the upstream reads.
inline constexpr std::size_t kMaxHttpHead = 64 * 1024;

struct HeaderFields {
  std::string version;  // "HTTP/1.1" or "HTTP/1.0"
  std::vector<std::pair<std::string, std::string>> headers;

  // First field of that name, compared without case; values without surrounding blanks.
  std::optional<std::string> Header(std::string_view name) const;
  // Every field of that name, in order.
  std::vector<std::string> Headers(std::string_view name) const;
  // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "Connection: keep-alive".
  bool KeepsAlive() const;
};

struct HttpHead : HeaderFields {
  std::string method;
  std::string target;
};

struct HttpResponseHead : HeaderFields {
  int status = 0;
};

// `head` runs up to and including the blank line.
qor::Result<HttpHead> ParseHttpHead(std::string_view head);
qor::Result<HttpResponseHead> ParseHttpResponseHead(std::string_view head);

// The head again, with the request target replaced and the named fields left out.
std::string RewriteHttpHead(const HttpHead& head, std::string_view target,
                            const std::vector<std::string_view>& drop_fields);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace provsim
