/*
 * Starts a program with posix_spawnp, optionally captures its standard output through a pipe, and
 * sees that it is reaped. Start gathers the redirections as spawn actions and keeps the process id
 * and the pipe's read end; the waiting, signalling and reading methods work on those two. Once
 * waitpid has collected the child, reaped_ and status_ hold the result and the id is not used
 * again, because the system may give it to another process. Stopping goes from SIGTERM through the
 * grace period to SIGKILL.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace qor::test_support {

namespace {

// Spawn actions that close themselves.
class Actions {
 public:
  Actions() { ::posix_spawn_file_actions_init(&actions_); }
  ~Actions() { ::posix_spawn_file_actions_destroy(&actions_); }
  Actions(const Actions&) = delete;
  Actions& operator=(const Actions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Points standard stream `fd` where `stream` says; false for a kind that stream cannot take.
bool Redirect(Actions& actions, int fd, const Stream& stream, int pipeWriteEnd) {
  switch (stream.kind) {
    case Stream::Kind::Inherit:
      return true;
    case Stream::Kind::Discard:
      return ::posix_spawn_file_actions_addopen(actions.get(), fd, "/dev/null", O_WRONLY, 0) == 0;
    case Stream::Kind::File: {
      // Made absolute here, so a relative path is taken from the test's working directory whatever
      // launch.dir says.
      const std::string path = std::filesystem::absolute(stream.file).string();
      return ::posix_spawn_file_actions_addopen(actions.get(), fd, path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                                0600) == 0;
    }
    case Stream::Kind::Pipe:
      // The copy made by dup2 stays open across exec, while the pipe's own descriptors are
      // O_CLOEXEC and vanish there.
      return fd == STDOUT_FILENO && ::posix_spawn_file_actions_adddup2(actions.get(), pipeWriteEnd, fd) == 0;
    case Stream::Kind::WithOutput:
      return fd == STDERR_FILENO && ::posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, fd) == 0;
  }
  return false;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // SIGKILL is 9, so a killed child gives 137; SIGTERM is 15 and gives 143.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

// Can block for the grace period when the child ignores SIGTERM.
ChildProcess::~ChildProcess() {
  Stop();
  ClosePipe();
}

bool ChildProcess::Start(Launch launch) {
  Stop();
  ClosePipe();
  pid_ = -1;
  reaped_ = false;
  status_ = -1;
  grace_ = launch.grace;

  int pipeFds[2] = {-1, -1};
  if (launch.out.kind == Stream::Kind::Pipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  Actions actions;
  // Actions run in the order they are added: standard output must be in place before WithOutput
  // copies it to standard error.
  bool ready = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
               Redirect(actions, STDOUT_FILENO, launch.out, pipeFds[1]) &&
               Redirect(actions, STDERR_FILENO, launch.err, pipeFds[1]);
  if (ready && !launch.dir.empty()) {
    ready = ::posix_spawn_file_actions_addchdir_np(actions.get(), launch.dir.c_str()) == 0;
  }
  std::vector<char*> argv;
  for (std::string& arg : launch.args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // posix_spawnp returns an error number and may leave pid_ unspecified on failure, so pid_ goes
  // back to -1, which Started() reads as no child.
  if (ready && !launch.args.empty() &&
      ::posix_spawnp(&pid_, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  // The parent must drop its write end, or Read would never see the end of the output and would
  // run to its limit.
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  out_ = pipeFds[0];
  return Started();
}

bool ChildProcess::HasExited() {
  if (!Started() || reaped_) return true;
  int waitStatus = 0;
  // WNOHANG makes waitpid return 0 while the child still runs.
  if (::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
  reaped_ = true;
  status_ = StatusOf(waitStatus);
  return true;
}

void ChildProcess::Signal(int signal) {
  if (Started() && !reaped_) ::kill(pid_, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (!Started()) return -1;
  // Without a limit, waitpid blocks until the child ends and the loop below finds it already
  // reaped.
  if (limit == kNoLimit && !reaped_) {
    int waitStatus = 0;
    if (::waitpid(pid_, &waitStatus, 0) == pid_) {
      reaped_ = true;
      status_ = StatusOf(waitStatus);
    }
  }
  // The cap keeps the sum from overflowing when limit is kNoLimit.
  const auto deadline = std::chrono::steady_clock::now() + std::min(limit, std::chrono::milliseconds(24h));
  while (!HasExited()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(5ms);  // waitpid has no time limit of its own
  }
  return status_;
}

int ChildProcess::Stop() {
  if (!Started()) return -1;
  if (reaped_) return status_;
  ::kill(pid_, SIGTERM);
  // StatusOf can also yield -1, so reaped_ tells whether the child is really still there.
  if (Wait(grace_) == -1 && !reaped_) {
    ::kill(pid_, SIGKILL);
    Wait(kNoLimit);
  }
  return status_;
}

std::string ChildProcess::Read(std::chrono::milliseconds limit, bool oneLine) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (out_ >= 0 && !(oneLine && text.find('\n') != std::string::npos)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{out_, POLLIN, 0};
    // The time left is worked out anew in each round, so output that trickles in cannot stretch
    // the limit.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    // One octet at a time for a line, so that nothing after it is taken from the pipe.
    const ssize_t n = ::read(out_, buffer, oneLine ? 1 : sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void ChildProcess::ClosePipe() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

ProgramRun RunProgram(std::vector<std::string> args, std::chrono::milliseconds limit) {
  ChildProcess child({.args = std::move(args), .out = ToPipe(), .err = Discard()});
  ProgramRun run;
  // Reading comes before waiting: a child that fills the pipe would otherwise block on its write
  // and not exit. After a timeout the status is -1 and the destructor stops the child.
  run.output = child.ReadAll(limit);
  run.status = child.Wait(limit);
  return run;
}

}  // namespace qor::test_support
