#pragma once

#include <string>
#include <string_view>

namespace qor::CommonTcp {

// "Proxy-Authorization: Basic <base64 of name:password>\r\n"; the value is empty unless both
// name and password are given.
std::string ProxyAuthorizationLine(std::string_view name, std::string_view password);

}  // namespace qor::CommonTcp
