#pragma once

#include <filesystem>
#include <string>

namespace qor::test_support {

// The build's bin directory ($QOR_TEST_BIN_DIR, which ctest sets; else the running test's own
// directory), where the programs the tests run are.
std::filesystem::path BinDir();

// A file of that directory, such as a program the tests run.
std::filesystem::path BinPath(const std::string& name);

}  // namespace qor::test_support
