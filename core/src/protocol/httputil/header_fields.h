#pragma once
// The header fields of an HTTP/1.x head (request or response), for the proxy's own decisions:
// where a body ends and whether the connection goes on. No I/O.

#include <optional>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace qor::httputil {

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without surrounding blanks
};

// The fields after the first line, whose lines end in "\r\n" or "\n", up to the empty line. A
// line without a colon, a name that is not a token, or a folded line is an error: a proxy that
// guessed there could read another message boundary than the peer behind it.
Result<std::vector<HeaderField>> ParseHeaderFields(std::string_view head);

// Every value of the fields with this name (any case), in order.
std::vector<std::string_view> FieldValues(const std::vector<HeaderField>& fields, std::string_view name);
// Whether a comma-separated field value lists this token (any case): "keep-alive, Upgrade".
bool ListsToken(std::string_view value, std::string_view token);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qor::httputil
