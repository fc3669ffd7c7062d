#pragma once

#include <filesystem>
#include <string>

namespace qor::test_support {

// A file of the build's bin directory ($QOR_TEST_BIN_DIR, which ctest sets; else the running
// test's own directory), such as a program the tests run.
std::filesystem::path BinPath(const std::string& name);

}  // namespace qor::test_support
