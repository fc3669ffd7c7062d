#pragma once
// A program run as a child of the test. Its standard input is /dev/null; its output goes where
// the test says. Every wait is bounded unless the test asks otherwise, and a child still running
// when its ChildProcess ends is stopped (SIGTERM, then SIGKILL after a grace period).

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test_support {

using namespace std::chrono_literals;

// Where one of the child's standard streams goes.
struct Stream {
  enum class Kind {
    Inherit,     // the test's own
    Discard,     // /dev/null
    File,        // appended to `file`, which is made if missing
    Pipe,        // standard output only: read with ReadLine / ReadAll
    WithOutput,  // standard error only: wherever standard output goes
  };
  Kind kind = Kind::Inherit;
  std::filesystem::path file;
};

inline Stream Inherit() { return {Stream::Kind::Inherit, {}}; }
inline Stream Discard() { return {Stream::Kind::Discard, {}}; }
inline Stream ToFile(std::filesystem::path file) { return {Stream::Kind::File, std::move(file)}; }
inline Stream ToPipe() { return {Stream::Kind::Pipe, {}}; }
inline Stream WithOutput() { return {Stream::Kind::WithOutput, {}}; }

struct Launch {
  std::vector<std::string> args;          // args[0]: a path, or a program name looked up on PATH
  std::filesystem::path dir;              // working directory; empty: the test's own
  Stream out;                             // standard output
  Stream err;                             // standard error
  std::chrono::milliseconds grace = 10s;  // from SIGTERM to SIGKILL when the child is stopped
  rlim_t openFiles = 0;                   // above 0: the child's soft and hard open-file limit
  bool endsWithParent = false;            // SIGTERM to the child when the starting thread ends
};

// Waits with no time limit.
inline constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(Launch launch) { Start(std::move(launch)); }
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program, after stopping any this one ran before; false when it did not start,
  // with the reason in Problem().
  bool Start(Launch launch);
  const std::string& Problem() const { return problem_; }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // True once the program has ended (it is then reaped) or when none was started.
  bool HasExited();
  void Signal(int signal);

  // How the program ended ("exit status 0", "signal 11") once it has; empty while it runs or when
  // none was started.
  std::string HowItEnded();

  // The exit status (128 + the signal's number when a signal ended it), or -1 when the program
  // has not ended within `limit` or never started.
  int Wait(std::chrono::milliseconds limit);
  // Ends the program (SIGTERM, then SIGKILL after the grace period) and returns its exit status.
  int Stop();

  // From a piped standard output: up to and including the first line feed, or what came before
  // the output closed or `limit` ran out.
  std::string ReadLine(std::chrono::milliseconds limit) { return Read(limit, true); }
  // From a piped standard output: everything until it closes or `limit` runs out.
  std::string ReadAll(std::chrono::milliseconds limit) { return Read(limit, false); }

 private:
  std::string Read(std::chrono::milliseconds limit, bool oneLine);
  void ClosePipe();

  void Reaped(int waitStatus);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int waitStatus_ = 0;  // as waitpid gave it, once reaped
  int status_ = -1;
  std::string problem_;
  int out_ = -1;  // the read end of a piped standard output
  std::chrono::milliseconds grace_ = 10s;
};

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program to its end (at most `limit`) and returns its status and standard output;
// its standard error is discarded.
ProgramRun RunProgram(std::vector<std::string> args, std::chrono::milliseconds limit = 20s);

}  // namespace qor::test_support
