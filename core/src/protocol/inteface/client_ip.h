#pragma once

#include <string>
#include <string_view>

namespace qor::inteface {

// The IP part of a client's remote address ("1.2.3.4:5" → "1.2.3.4", "[::1]:5" → "::1"), as the
// validator and the credential record see it.
std::string ClientIP(std::string_view remoteAddress);

}  // namespace qor::inteface
