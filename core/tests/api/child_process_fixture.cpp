/*
 * Starts test programs with posix_spawn and reaps them, and makes the temporary directories they
 * run in. pid_ holds the child from Spawn until HasExited, Wait or Stop has reaped it, then
 * returns to -1. The exit status is handed out once: after HasExited has returned true, Wait and
 * Stop give -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qor::Api::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path TestBinary(const std::string& name) {
  const char* dir = std::getenv("QOR_TEST_BIN_DIR");
  if (dir == nullptr) throw std::runtime_error("QOR_TEST_BIN_DIR is not set (run the tests through ctest)");
  const fs::path path = fs::path(dir) / name;
  if (!fs::exists(path)) throw std::runtime_error(path.string() + " is missing: build it first");
  return path;
}

TempDir::TempDir() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/qor-api-test-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool ChildProcess::Spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& work_dir,
                         const fs::path& output) {
  // An object holds one child at a time, so an earlier one is ended before pid_ is overwritten.
  Stop();
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which must not grow or go away before the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order added, so a relative output path is resolved inside work_dir.
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Standard error shares the file opened just above, which keeps both streams in one log; this
  // must follow the open.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int err = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) pid_ = -1;
  return pid_ > 0;
}

bool ChildProcess::HasExited() {
  if (pid_ <= 0) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls every 10 ms, giving the program ten seconds to act on SIGTERM before SIGKILL.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid_ = -1;
  // An exit code counts even after SIGTERM, when the program handled the signal and exited by
  // itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qor::Api::testing
