/*
 * Starts a program with posix_spawn, sends its two output streams to files in its working
 * directory, and collects its exit status. The constructor launches it, so started() comes first;
 * signals and waiting then go through the stored pid, and the output is read back from the files.
 * The destructor ends a child that was not yet reaped.
 */
#pragma once
// Runs a program of the build as a child process with its output captured to files.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qor::testing {

inline std::string BinaryPath(const std::string& name) {
  const char* dir = std::getenv("QOR_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ChildProcess {
 public:
  // Starts `args[0]` in `cwd`, standard output and error to files in `cwd`.
  ChildProcess(std::vector<std::string> args, const std::string& cwd) : out_(cwd + "/stdout.txt"), err_(cwd + "/stderr.txt") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // The pointers refer into args, which lives until the constructor returns; the null entry ends
    // the list for posix_spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    // Once reaped, the pid may belong to another process and must not be killed.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  void Signal(int signal) { ::kill(pid_, signal); }

  // The exit status, or -1 if it has not exited within `limit`.
  int WaitExit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Death by a signal maps to 128 plus its number, so SIGKILL (9) gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  std::string Stdout() const { return ReadWholeFile(out_); }
  std::string Stderr() const { return ReadWholeFile(err_); }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string out_;
  std::string err_;
};

}  // namespace qor::testing
