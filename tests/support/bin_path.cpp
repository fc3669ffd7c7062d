#include "support/bin_path.h"

#include <cstdlib>

namespace qor::test_support {

std::filesystem::path BinDir() {
  const char* dir = std::getenv("QOR_TEST_BIN_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::filesystem::path BinPath(const std::string& name) { return BinDir() / name; }

}  // namespace qor::test_support
