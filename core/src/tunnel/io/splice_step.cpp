#include <fcntl.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>

#include "tunnel/io/copy_step.h"
#include "util/net/io_error.h"

namespace qor::io {

namespace {

// A pipe's default capacity: one fill never blocks on the pipe.
constexpr std::size_t kPipeChunk = 64 * 1024;
constexpr unsigned kSpliceFlags = SPLICE_F_MOVE | SPLICE_F_NONBLOCK;

// A splice into a socket the peer has reset raises SIGPIPE at the calling thread (sockets take
// MSG_NOSIGNAL, splice cannot), which would end the process. Blocked on the relay's threads it
// stays pending there, harmless, and the splice fails with EPIPE like any write.
void KeepSigpipeFromThisThread() {
  thread_local const bool blocked = [] {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    return ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr) == 0;
  }();
  (void)blocked;
}

std::error_code LastError() { return {errno, asio::error::get_system_category()}; }

// Empties the pipe into the destination, waiting while the destination cannot take more. The
// descriptor is looked up after every wait: the other direction may have closed the socket.
asio::awaitable<std::error_code> Drain(net::Conn& destination, BorrowedPipe& pipe, CopyResult& result,
                                       std::atomic<std::int64_t>* progress) {
  while (pipe.pending > 0) {
    const ssize_t out = ::splice(pipe.get().readEnd, nullptr, destination.Socket().native_handle(), nullptr,
                                 pipe.pending, kSpliceFlags);
    if (out > 0) {
      pipe.pending -= static_cast<std::size_t>(out);
      Delivered(result, progress, static_cast<std::size_t>(out));
      continue;
    }
    if (out < 0 && errno == EINTR) continue;
    if (out < 0 && errno == EAGAIN) {
      if (const std::error_code ec = co_await WaitWritable(destination)) co_return ec;
      continue;
    }
    co_return out == 0 ? std::error_code(asio::error::broken_pipe) : LastError();
  }
  co_return std::error_code();
}

}  // namespace

asio::awaitable<StepEnd> SpliceStep(net::Conn& destination, net::Conn& source, BorrowedPipe& pipe,
                                    CopyResult& result, std::atomic<std::int64_t>* progress) {
  KeepSigpipeFromThisThread();
  std::size_t moved = 0;
  while (moved < kStepBudget) {
    const ssize_t in = ::splice(source.Socket().native_handle(), nullptr, pipe.get().writeEnd, nullptr, kPipeChunk,
                                kSpliceFlags);
    if (in <= 0) {
      const int err = errno;
      if (in < 0 && (err == EINVAL || err == ENOSYS)) co_return StepEnd::Unsupported;  // the pipe is empty here
      if (const auto end = EmptyReadEnd(in, err, result)) co_return *end;
      continue;
    }
    pipe.pending += static_cast<std::size_t>(in);
    if (const std::error_code ec = co_await Drain(destination, pipe, result, progress)) {
      result.err = Error(net::ErrorText(ec));
      co_return StepEnd::Ended;
    }
    moved += static_cast<std::size_t>(in);
    // A short fill took all the socket had: more can only come with a new readiness event, so
    // asking again now would just cost a call that fails.
    if (static_cast<std::size_t>(in) < kPipeChunk) co_return StepEnd::WouldBlock;
  }
  co_return StepEnd::Yield;
}

}  // namespace qor::io
