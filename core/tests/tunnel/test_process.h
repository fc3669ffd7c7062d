#pragma once
// Programs run by the tests (the provider simulator, curl, openssl), each bounded in time.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace qor::tunnel_test {

// A program of this build ($QOR_TEST_BIN_DIR, set by CTest; else beside the test).
inline std::string BuildProgram(const std::string& name) {
  const char* dir = std::getenv("QOR_TEST_BIN_DIR");
  if (dir != nullptr) return std::string(dir) + "/" + name;
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

// A child whose standard output the test reads; standard input and error are /dev/null.
class ChildProgram {
 public:
  explicit ChildProgram(std::vector<std::string> args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
  }
  ~ChildProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      Wait(std::chrono::seconds(10));
      if (!exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    if (out_ >= 0) ::close(out_);
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Standard output up to and including the first line feed (or until it closes or time runs out).
  std::string ReadLine(std::chrono::milliseconds limit) { return Read(limit, true); }
  // Standard output until it closes or time runs out.
  std::string ReadAll(std::chrono::milliseconds limit) { return Read(limit, false); }

  // The exit status, or -1 when the program has not ended in time.
  int Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      ::usleep(5000);  // waitpid has no timeout of its own
    }
  }

 private:
  std::string Read(std::chrono::milliseconds limit, bool oneLine) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!(oneLine && text.find('\n') != std::string::npos)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, oneLine ? 1 : sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
};

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs a program to its end (at most `limit`) and returns its status and standard output.
inline ProgramRun RunProgram(std::vector<std::string> args, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  ChildProgram child(std::move(args));
  ProgramRun run;
  run.output = child.ReadAll(limit);
  run.status = child.Wait(limit);
  return run;
}

}  // namespace qor::tunnel_test
