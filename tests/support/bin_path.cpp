/*
 * Builds the path of a file in the bin directory, taking an empty QOR_TEST_BIN_DIR as unset.
 */
#include "support/bin_path.h"

#include <cstdlib>

namespace qor::test_support {

std::filesystem::path BinPath(const std::string& name) {
  const char* dir = std::getenv("QOR_TEST_BIN_DIR");
  if (dir != nullptr && *dir != '\0') return std::filesystem::path(dir) / name;
  std::error_code ec;
  // If the link cannot be read, its path is empty and the bare relative name comes back.
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

}  // namespace qor::test_support
