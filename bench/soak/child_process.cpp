/*
 * Forks and execs one program, then follows it by pid until waitpid has reaped it. Whichever of
 * Ended or Stop reaps it stores the description in ended_, and later calls to either return that
 * text without signalling or waiting again. Destruction goes through Stop, so it can block for
 * about ten seconds.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace qor::soak {

namespace {

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void Exec(const ChildProcess::Options& options, char* const* argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // an interrupted soak leaves nothing running
  const rlimit limit{options.openFiles, options.openFiles};
  // Start has already returned an object by now, so a failed step shows only as an exit status:
  // 120 for the limit, 121 for the directory, 122 for the output, 127 for exec.
  if (options.openFiles > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(120);
  if (::chdir(options.workDir.c_str()) != 0) ::_exit(121);
  // The descriptor itself closes at exec; its dup2 copies stay open.
  const int out = ::open(options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(out, STDERR_FILENO) < 0) ::_exit(122);
  ::execv(argv[0], argv);
  ::_exit(127);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const Options& options, std::string& error) {
  // Built before the fork because the child must not allocate. The pointers in argv lead into
  // these strings, so words must stay unchanged until exec.
  std::vector<std::string> words = options.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) Exec(options, argv.data());
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() { Stop(); }

std::optional<std::string> ChildProcess::Ended() {
  if (ended_) return ended_;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs, which leaves ended_ empty.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) ended_ = Describe(status);
  return ended_;
}

bool ChildProcess::SetOpenFileLimit(rlim_t soft) {
  rlimit limit{};
  if (::prlimit(pid_, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
  // A soft limit above the hard one would be refused: asking for 4096 under a hard limit of 1024
  // sets 1024.
  limit.rlim_cur = std::min(soft, limit.rlim_max);
  return ::prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

rlim_t ChildProcess::OpenFileLimit() const {
  rlimit limit{};
  if (::prlimit(pid_, RLIMIT_NOFILE, nullptr, &limit) != 0) return 0;
  return limit.rlim_cur;
}

std::string ChildProcess::Stop() {
  if (Ended()) return *ended_;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!Ended()) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = Describe(status);
  }
  return *ended_;
}

}  // namespace qor::soak
