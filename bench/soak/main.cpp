// qor-soak: runs qor-core for a bounded time under a long, mixed and faulty load and checks every
// octet that passes. Prints one JSON line and a summary; exits 1 when the run fails (wrong
// octets, a crash of the core, unexpected failures above the bound, growth of the core's
// descriptors or memory, no recovery after descriptor exhaustion), 2 on bad arguments.

#include <filesystem>
#include <iostream>

#include "options.h"
#include "report.h"
#include "soak_run.h"

int main(int argc, char** argv) {
  using namespace qor::soak;
  std::string error;
  const std::optional<SoakOptions> options = ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "qor-soak: " << error << "\n" << Usage();
    return 2;
  }
  SoakResult result = RunSoak(*options);
  const std::vector<std::string> faults = Faults(result);
  if (faults.empty() && !options->keepWorkDir) {
    std::error_code ignored;
    std::filesystem::remove_all(result.workDir, ignored);
    result.workDir.clear();
  }
  std::cout << ReportJson(result, faults).dump() << "\n" << ReportText(result, faults) << std::flush;
  return faults.empty() ? 0 : 1;
}
