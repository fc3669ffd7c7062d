#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace qor::httputil {

// The authority's host and port as written ("h:81", "[::1]", "" when the URL has none), without
// user information. Follows the usual URL grammar: "scheme:" then "//authority" then the path;
// a URL without "//" has no host. Control characters, a ":" before any scheme letter, a
// bracket left open and a port that is not decimal are errors.
Result<std::string> UrlHost(std::string_view url);

}  // namespace qor::httputil
