#pragma once
// The path of an HTTP request target as a log may keep it: no scheme or authority, and never the
// query or the fragment, which often carry tokens. No I/O.

#include <string_view>

namespace qor::httputil {

// "http://h/a/b?q" and "/a/b?q#f" give "/a/b"; "http://h" and "http://h?q" give "/"; "*" stays;
// an authority ("h:443", a CONNECT's target) gives "".
std::string_view RequestPath(std::string_view target);

}  // namespace qor::httputil
