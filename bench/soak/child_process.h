#pragma once
// A program the soak runs beside itself (the core under soak, the upstream stand-ins): started in
// a working directory with its output to a file, watched for its end, its soft open-file limit
// moved while it runs, and stopped.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::soak {

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> argv;  // the program's path first
    std::string workDir;
    std::string output;    // standard output and error go here
    rlim_t openFiles = 0;  // when above 0: soft and hard open-file limit, set before exec
  };

  // Starts the program; none (with the reason in `error`) when it could not be started.
  static std::unique_ptr<ChildProcess> Start(const Options& options, std::string& error);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // How the program ended ("exit status 1", "signal 11"), once it has; none while it runs.
  static constexpr std::string_view kCleanExit = "exit status 0";
  std::optional<std::string> Ended();
  // Moves the soft open-file limit of the running program; the hard limit stays.
  bool SetOpenFileLimit(rlim_t soft);
  rlim_t OpenFileLimit() const;
  // SIGTERM, then SIGKILL after 10 seconds; how it ended.
  std::string Stop();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  pid_t pid_;
  std::optional<std::string> ended_;
};

}  // namespace qor::soak
