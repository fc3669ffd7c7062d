#pragma once

#include <filesystem>
#include <string>

namespace qor::test_support {

// The whole content of a file; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace qor::test_support
