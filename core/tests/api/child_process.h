#pragma once
// A program of the build run as a child of the test, stopped (SIGTERM, then SIGKILL) at the end.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::Api::testing {

// A program beside the tests in the build's bin directory (QOR_TEST_BIN_DIR).
std::filesystem::path TestBinary(const std::string& name);

// A fresh directory under /tmp, removed with its content by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `args` in `work_dir`; its standard output and error go to `output`.
  bool Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& work_dir, const std::filesystem::path& output);
  // True once the program has ended (it is then reaped).
  bool HasExited();
  // Waits for the program to end by itself and returns its exit status (-1 when killed).
  int Wait();
  // Ends the program and returns its exit status (-1 when it was killed or never ran).
  int Stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace qor::Api::testing
