#pragma once

#include <string>

namespace qor {

// The calling thread's stack as text, one frame a line, for crash logs.
std::string CurrentStackTrace();

}  // namespace qor
