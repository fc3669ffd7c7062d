/*
 * Streams a file into a string in binary mode, so its bytes come back unchanged.
 */
#include "support/read_file.h"

#include <fstream>
#include <sstream>

namespace qor::test_support {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace qor::test_support
