#include "tunnel/io/copy_direction.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>

#include <asio/post.hpp>
#include <cerrno>
#include <csignal>
#include <exception>
#include <span>

#include "tunnel/io/turn_queue.h"
#include "util/net/io_error.h"

namespace qor::io {

namespace {

// A pipe's default capacity: one fill never blocks on the pipe.
constexpr std::size_t kPipeChunk = 64 * 1024;
// A fill at least this large is taken as part of a stream: the next fill is tried at once.
constexpr std::size_t kStreamingFill = 4096;
// Octets one turn moves at most before the direction lets other work on its thread run: about
// 3 ms at loopback speed; a source at network speed runs dry long before. With several bulk
// tunnels on a thread, turns of 2 MiB or less cost up to twice the CPU per octet (bench/RESULTS.md,
// "Relay turns"); the TurnQueue keeps a long turn from delaying other work more than once.
constexpr std::size_t kTurnBudget = 4 * 1024 * 1024;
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

// The relay calls the socket directly, which needs it non-blocking. Asio makes a socket so with
// its first asynchronous operation; this covers one that had none.
void UseNonBlocking(net::Conn& conn) {
  if (conn.IsOpen() && !conn.Socket().native_non_blocking()) {
    std::error_code ignored;
    conn.Socket().native_non_blocking(true, ignored);
  }
}

std::error_code SystemError(int err) { return {err, asio::error::get_system_category()}; }

}  // namespace

CopyDirection::CopyDirection(net::Conn& destination, net::Conn& source, std::atomic<std::int64_t>* progress,
                             std::atomic<std::int64_t>* meter, PipePool& pipes, EndHandler onEnd, void* owner)
    : destination_(destination),
      source_(source),
      progress_(progress),
      meter_(meter),
      pipes_(pipes),
      onEnd_(onEnd),
      owner_(owner) {}

void CopyDirection::Start() {
  UseNonBlocking(source_);
  UseNonBlocking(destination_);
  asio::post(source_.Socket().get_executor(), [this] { Resume(); });
}

void CopyDirection::Resume() noexcept {
  try {
    Run();
  } catch (const std::exception& fault) {
    End(Error(fault.what()));
  } catch (...) {
    End(Error("unknown fault"));
  }
}

// Every path out of here has either queued exactly one wait (or yield) or ended the direction;
// after an end the direction may be gone, so nothing is touched any more.
void CopyDirection::Run() {
  for (;;) {
    if (const Next next = Deliver(); next != Next::Continue) return;
    if (sourceDrained_) {
      sourceDrained_ = false;
      WaitReadable();
      return;
    }
    if (turn_ >= kTurnBudget) {
      Yield();
      return;
    }
    if (const Next next = Fill(); next != Next::Continue) return;
  }
}

CopyDirection::Next CopyDirection::Deliver() {
  if (pipe_ && pipe_->pending > 0) return DrainPipe();
  if (unsentFrom_ < unsentTo_) return FlushBuffer();
  return Next::Continue;
}

CopyDirection::Next CopyDirection::Fill() {
  // A burst's first octets go through a buffer: most bursts (requests, answers, handshakes) fit
  // in one, and a copy of a few hundred octets costs less than a splice in and out. A burst that
  // fills the buffer is a stream, and the rest of it is spliced. Octets put back on the source
  // all go through the buffer, ahead of anything the socket holds.
  if (!inBurst_ || source_.HasUnread()) return FillBuffer();
  if (splice_ && !pipe_) {
    pipe_.emplace(pipes_);
    if (!*pipe_) pipe_.reset();  // none to lend now: this burst goes through a buffer
  }
  return pipe_ ? FillPipe() : FillBuffer();
}

CopyDirection::Next CopyDirection::FillPipe() {
  KeepSigpipeFromThisThread();
  const ssize_t in =
      ::splice(source_.Socket().native_handle(), nullptr, pipe_->get().writeEnd, nullptr, kPipeChunk, kSpliceFlags);
  if (in <= 0) {
    const int err = errno;
    if (in < 0 && (err == EINVAL || err == ENOSYS)) {
      splice_ = false;  // these sockets cannot splice; the pipe is still empty
      pipe_.reset();
      return Next::Continue;
    }
    return EmptyRead(in, err);
  }
  pipe_->pending += static_cast<std::size_t>(in);
  inBurst_ = true;
  turn_ += static_cast<std::size_t>(in);
  // A small fill took all the socket had, as a request or an answer does: asking again before
  // the next readiness event would only cost a call that fails. A larger one is a stream still
  // arriving, which the next fill usually finds without a round through epoll.
  sourceDrained_ = static_cast<std::size_t>(in) < kStreamingFill;
  return Next::Continue;
}

CopyDirection::Next CopyDirection::FillBuffer() {
  if (!buffer_) buffer_.emplace(LeakyBuf::Shared());
  const std::span<std::uint8_t> buffer(buffer_->get());
  // Octets a handshake reader put back were read from the socket before anything still in it.
  std::size_t filled = source_.TakeUnread(buffer);
  const bool putBack = filled > 0;
  if (!putBack) {
    const ssize_t n = ::recv(source_.Socket().native_handle(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) return EmptyRead(n, errno);
    filled = static_cast<std::size_t>(n);
  }
  unsentFrom_ = 0;
  unsentTo_ = filled;
  inBurst_ = true;
  turn_ += filled;
  // A short read took all the socket had; put-back octets say nothing of what it still holds.
  sourceDrained_ = !putBack && filled < buffer.size();
  return Next::Continue;
}

// A non-blocking read from the source that moved no octets: again (EINTR), wait, or the end.
CopyDirection::Next CopyDirection::EmptyRead(long n, int err) {
  if (n == 0) return Fail(asio::error::eof);
  if (err == EINTR) return Next::Continue;
  if (err == EAGAIN || err == EWOULDBLOCK) return WaitReadable();
  return Fail(SystemError(err));
}

// Empties the pipe into the destination; waits when the destination cannot take more.
CopyDirection::Next CopyDirection::DrainPipe() {
  while (pipe_->pending > 0) {
    const ssize_t out = ::splice(pipe_->get().readEnd, nullptr, destination_.Socket().native_handle(), nullptr,
                                 pipe_->pending, kSpliceFlags);
    if (out > 0) {
      pipe_->pending -= static_cast<std::size_t>(out);
      Delivered(static_cast<std::size_t>(out));
      continue;
    }
    const int err = errno;
    if (out < 0 && err == EINTR) continue;
    if (out < 0 && (err == EAGAIN || err == EWOULDBLOCK)) return WaitWritable();
    return Fail(out == 0 ? std::error_code(asio::error::broken_pipe) : SystemError(err));
  }
  return Next::Continue;
}

CopyDirection::Next CopyDirection::FlushBuffer() {
  const std::span<const std::uint8_t> buffer(buffer_->get());
  while (unsentFrom_ < unsentTo_) {
    const ssize_t out = ::send(destination_.Socket().native_handle(), buffer.data() + unsentFrom_,
                               unsentTo_ - unsentFrom_, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (out > 0) {
      unsentFrom_ += static_cast<std::size_t>(out);
      Delivered(static_cast<std::size_t>(out));
      continue;
    }
    const int err = errno;
    if (out < 0 && err == EINTR) continue;
    if (out < 0 && (err == EAGAIN || err == EWOULDBLOCK)) return WaitWritable();
    return Fail(SystemError(err));
  }
  return Next::Continue;
}

CopyDirection::Next CopyDirection::WaitReadable() {
  Release();  // nothing is in flight: a quiet direction holds neither pipe nor buffer
  inBurst_ = false;
  turn_ = 0;
  return WaitFor(source_, asio::socket_base::wait_read);
}

CopyDirection::Next CopyDirection::WaitWritable() { return WaitFor(destination_, asio::socket_base::wait_write); }

// Goes on once conn is ready; a failed or cancelled wait (the pair was closed) ends the direction.
CopyDirection::Next CopyDirection::WaitFor(net::Conn& conn, asio::socket_base::wait_type what) {
  conn.Socket().async_wait(what, [this](std::error_code ec) {
    if (ec) {
      Fail(ec);
    } else {
      Resume();
    }
  });
  return Next::Pending;
}

// The stream goes on after the pause: its pipe (empty now) stays lent and the next fill splices.
CopyDirection::Next CopyDirection::Yield() {
  turn_ = 0;
  TurnQueue::Wait(
      source_.Socket().get_executor(), [](void* self) { static_cast<CopyDirection*>(self)->Resume(); }, this);
  return Next::Pending;
}

CopyDirection::Next CopyDirection::Fail(std::error_code ec) { return End(Error(net::ErrorText(ec))); }

CopyDirection::Next CopyDirection::End(Error err) {
  Release();
  result_.err = std::move(err);
  onEnd_(owner_, *this);
  return Next::Ended;
}

void CopyDirection::Delivered(std::size_t n) {
  result_.copied += static_cast<std::int64_t>(n);
  if (progress_) progress_->store(result_.copied, std::memory_order_relaxed);
  if (meter_) meter_->fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
}

void CopyDirection::Release() {
  pipe_.reset();  // a pipe still holding octets is closed, not lent again
  buffer_.reset();
  unsentFrom_ = unsentTo_ = 0;
}

}  // namespace qor::io
