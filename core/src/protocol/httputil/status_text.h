#pragma once

#include <string_view>

namespace qor::httputil {

// The standard reason phrase of an HTTP status code ("Bad Gateway" for 502); empty when unknown.
std::string_view StatusText(int code);

}  // namespace qor::httputil
