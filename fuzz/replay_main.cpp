// Runs a fuzz target without libFuzzer: every file named on the command line, and every file in
// the directories named, is given once to LLVMFuzzerTestOneInput. A saved crash input then fails
// as it did under the fuzzer (the sanitizers, where built in, or the target's own oracle).
// Files whose names start with "." are not inputs. Fails when there was nothing to run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool IsInput(const fs::path& path) { return fs::is_regular_file(path) && !path.filename().string().starts_with('.'); }

// The inputs a command-line argument names, in name order; false when it names nothing there.
bool CollectInputs(const fs::path& argument, std::vector<fs::path>& inputs) {
  if (fs::is_directory(argument)) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument)) {
      if (IsInput(entry.path())) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
  }
  if (!IsInput(argument)) return false;
  inputs.push_back(argument);
  return true;
}

std::vector<std::uint8_t> ReadInput(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) {
      std::cerr << argv[i] << ": no such input file or directory\n";
      return 2;
    }
  }
  if (inputs.empty()) {
    std::cerr << "no inputs to replay\n";
    return 2;
  }
  for (const fs::path& input : inputs) {
    // Named before it runs, so that a crash shows which input it was.
    std::cerr << "replaying " << input.string() << std::endl;
    const std::vector<std::uint8_t> data = ReadInput(input);
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::cerr << "replayed " << inputs.size() << " inputs\n";
  return 0;
}
