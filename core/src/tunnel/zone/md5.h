#pragma once

#include <string>
#include <string_view>

namespace qor::zone {

// The MD5 digest of the text's octets as 32 lowercase hexadecimal digits.
std::string Md5(std::string_view text);

}  // namespace qor::zone
