#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace qor::test_support {

namespace {

// Where one standard stream of the child goes, worked out before the fork: the child itself only
// makes the system calls that are safe between fork and exec.
struct Target {
  Stream::Kind kind = Stream::Kind::Inherit;
  std::string file;  // absolute, for Kind::File
};

// False for a kind that stream `fd` cannot take.
bool TargetOf(const Stream& stream, int fd, Target& target) {
  target.kind = stream.kind;
  if (stream.kind == Stream::Kind::File) target.file = std::filesystem::absolute(stream.file).string();
  if (stream.kind == Stream::Kind::Pipe) return fd == STDOUT_FILENO;
  if (stream.kind == Stream::Kind::WithOutput) return fd == STDERR_FILENO;
  return true;
}

// The program's path: `name` itself when it holds a slash, else the first executable of that
// name on PATH (as a shell finds it); empty when there is none.
std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t begin = 0; begin <= dirs.size();) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

// In the child: the descriptor just opened as `opened` becomes `fd`.
bool MoveTo(int opened, int fd) {
  return opened >= 0 && (opened == fd || (::dup2(opened, fd) >= 0 && ::close(opened) == 0));
}

// In the child, between fork and exec: points `fd` where `target` says.
bool Redirect(int fd, const Target& target, int pipeWriteEnd) {
  switch (target.kind) {
    case Stream::Kind::Inherit:
      return true;
    case Stream::Kind::Discard:
      return MoveTo(::open("/dev/null", O_WRONLY), fd);
    case Stream::Kind::File:
      return MoveTo(::open(target.file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), fd);
    case Stream::Kind::Pipe:
      return ::dup2(pipeWriteEnd, fd) >= 0;
    case Stream::Kind::WithOutput:
      return ::dup2(STDOUT_FILENO, fd) >= 0;
  }
  return false;
}

// In the child: hands errno to the parent and ends.
[[noreturn]] void Fail(int errorPipe) {
  const int error = errno;
  (void)!::write(errorPipe, &error, sizeof error);
  ::_exit(127);
}

// In the child, between fork and exec: only calls that are safe there. What went wrong goes to
// the parent as an errno value through `errorPipe` (closed by a successful exec).
[[noreturn]] void RunChild(const Launch& launch, const Target& out, const Target& err, const std::string& program,
                           char* const* argv, int pipeWriteEnd, int errorPipe, pid_t parent) {
  // A parent that ended before this took effect would leave the child running unseen.
  if (launch.endsWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)) Fail(errorPipe);
  const rlimit limit{launch.openFiles, launch.openFiles};
  if (launch.openFiles > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0) Fail(errorPipe);
  if (!MoveTo(::open("/dev/null", O_RDONLY), STDIN_FILENO)) Fail(errorPipe);
  if (!Redirect(STDOUT_FILENO, out, pipeWriteEnd) || !Redirect(STDERR_FILENO, err, pipeWriteEnd)) Fail(errorPipe);
  if (!launch.dir.empty() && ::chdir(launch.dir.c_str()) != 0) Fail(errorPipe);
  ::execve(program.c_str(), argv, environ);
  Fail(errorPipe);
}

std::string DescribeEnd(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return "signal " + std::to_string(WTERMSIG(waitStatus));
  return "status " + std::to_string(waitStatus);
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
  waitStatus_ = 0;
  status_ = -1;
  problem_.clear();
  grace_ = launch.grace;

  Target out;
  Target err;
  if (launch.args.empty() || !TargetOf(launch.out, STDOUT_FILENO, out) || !TargetOf(launch.err, STDERR_FILENO, err)) {
    problem_ = "no program, or a stream that cannot go where it was asked to";
    return false;
  }
  const std::string program = ProgramPath(launch.args.front());
  if (program.empty()) {
    problem_ = launch.args.front() + " is not on PATH";
    return false;
  }
  std::vector<char*> argv;
  for (std::string& arg : launch.args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int errorPipe[2] = {-1, -1};
  if ((launch.out.kind == Stream::Kind::Pipe && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
      ::pipe2(errorPipe, O_CLOEXEC) != 0) {
    problem_ = std::string("pipe: ") + std::strerror(errno);
    for (const int fd : {outPipe[0], outPipe[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) RunChild(launch, out, err, program, argv.data(), outPipe[1], errorPipe[1], parent);
  const int forkError = errno;
  for (const int fd : {outPipe[1], errorPipe[1]}) {
    if (fd >= 0) ::close(fd);
  }
  out_ = outPipe[0];
  if (pid < 0) {
    ::close(errorPipe[0]);
    problem_ = std::string("fork: ") + std::strerror(forkError);
    return false;
  }
  // Nothing comes through the error pipe once exec has closed it.
  int childError = 0;
  ssize_t n;
  do {
    n = ::read(errorPipe[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  pid_ = pid;
  if (n > 0) {
    problem_ = "cannot run " + program + ": " + std::strerror(childError);
    Wait(kNoLimit);
    pid_ = -1;
    return false;
  }
  return true;
}

void ChildProcess::Reaped(int waitStatus) {
  reaped_ = true;
  waitStatus_ = waitStatus;
  status_ = StatusOf(waitStatus);
}

bool ChildProcess::HasExited() {
  if (!Started() || reaped_) return true;
  int waitStatus = 0;
  if (::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
  Reaped(waitStatus);
  return true;
}

void ChildProcess::Signal(int signal) {
  if (Started() && !reaped_) ::kill(pid_, signal);
}

std::string ChildProcess::HowItEnded() {
  if (!Started() || !HasExited()) return {};
  return DescribeEnd(waitStatus_);
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (!Started()) return -1;
  if (limit == kNoLimit && !reaped_) {
    int waitStatus = 0;
    if (::waitpid(pid_, &waitStatus, 0) == pid_) Reaped(waitStatus);
  }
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
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{out_, POLLIN, 0};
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
