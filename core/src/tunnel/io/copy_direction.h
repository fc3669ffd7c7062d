#pragma once
// One direction of a relay, source → destination, run as a chain of readiness callbacks on the
// connections' executor rather than as a coroutine: between bursts it is a few words of state
// and one pending wait. Each burst moves what the source has ready: its first octets through a
// LeakyBuf buffer, and when that fills, the rest socket → pooled pipe → socket with splice(2)
// (through buffers again where no pipe can serve). A pipe or buffer is borrowed only while
// octets are in flight, so a quiet connection holds neither. A stream that keeps the source
// ready pauses every few MiB in its thread's TurnQueue, so other connections get the thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <system_error>

#include "tunnel/io/leaky_buf.h"
#include "tunnel/io/pipe_pool.h"
#include "tunnel/io/relay.h"
#include "util/net/conn.h"

namespace qor::io {

class CopyDirection {
 public:
  // Told once, when the direction has ended; nothing of it is pending any more, so the owner
  // may destroy it from here (and must not touch it afterwards unless it keeps it).
  using EndHandler = void (*)(void* owner, CopyDirection& direction);

  // progress is set to the octets copied, and meter (shared with other relays) raised by them,
  // after every write; either may be null.
  CopyDirection(net::Conn& destination, net::Conn& source, std::atomic<std::int64_t>* progress,
                std::atomic<std::int64_t>* meter, PipePool& pipes, EndHandler onEnd, void* owner);
  CopyDirection(const CopyDirection&) = delete;
  CopyDirection& operator=(const CopyDirection&) = delete;

  // Queues the first burst on the source's executor; never ends the direction from inside.
  void Start();

  // Why the direction stopped and the octets the destination took; final once ended.
  const CopyResult& Result() const { return result_; }

 private:
  enum class Next { Continue, Pending, Ended };

  void Resume() noexcept;
  void Run();
  Next Deliver();
  Next Fill();
  Next FillPipe();
  Next FillBuffer();
  Next DrainPipe();
  Next FlushBuffer();
  Next EmptyRead(long n, int err);
  Next WaitReadable();
  Next WaitWritable();
  Next WaitFor(net::Conn& conn, asio::socket_base::wait_type what);
  Next Yield();
  Next End(Error err);
  Next Fail(std::error_code ec);
  void Delivered(std::size_t n);
  void Release();

  net::Conn& destination_;
  net::Conn& source_;
  std::atomic<std::int64_t>* const progress_;
  std::atomic<std::int64_t>* const meter_;
  PipePool& pipes_;
  const EndHandler onEnd_;
  void* const owner_;

  CopyResult result_;
  bool splice_ = true;          // cleared for good once splice refuses these sockets
  bool sourceDrained_ = false;  // the last fill was short: the source has nothing more for now
  bool inBurst_ = false;        // octets have moved since the last readiness wait
  std::size_t turn_ = 0;        // octets moved since the last wait or yield
  std::optional<BorrowedPipe> pipe_;
  std::optional<BorrowedBuffer> buffer_;
  std::size_t unsentFrom_ = 0;  // buffer_[unsentFrom_, unsentTo_) is read but not yet written
  std::size_t unsentTo_ = 0;
};

}  // namespace qor::io
