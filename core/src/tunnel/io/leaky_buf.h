#pragma once
// A pool of fixed-size buffers for the relay, so that copying allocates nothing per read. It
// keeps a bounded number of idle buffers: beyond that, returned buffers are dropped, and when it
// runs dry a fresh buffer is made.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qor::io {

inline constexpr std::size_t kLeakyBufSize = 2048;
inline constexpr std::size_t kLeakyBufMaxIdle = 2048;

class LeakyBuf {
 public:
  using Buffer = std::vector<std::uint8_t>;

  LeakyBuf(std::size_t bufSize, std::size_t maxIdle);
  LeakyBuf(const LeakyBuf&) = delete;
  LeakyBuf& operator=(const LeakyBuf&) = delete;

  // An idle buffer, or a fresh one of bufSize octets. Never waits.
  Buffer Get();
  // Takes a buffer back; dropped when maxIdle are already idle. Never waits. A buffer of another
  // size is a programming error and throws std::logic_error.
  void Put(Buffer buffer);

  std::size_t IdleCount() const;
  std::size_t BufSize() const { return bufSize; }

  // The process-wide pool of the relay: 2048-octet buffers, at most 2048 idle.
  static LeakyBuf& Shared();

 private:
  const std::size_t bufSize;
  const std::size_t maxIdle;
  mutable std::mutex mu_;  // guards freeList
  std::vector<Buffer> freeList;
};

// A buffer borrowed from a pool for one scope; it goes back however the scope ends.
class BorrowedBuffer {
 public:
  explicit BorrowedBuffer(LeakyBuf& pool) : pool_(pool), buffer_(pool.Get()) {}
  ~BorrowedBuffer();
  BorrowedBuffer(const BorrowedBuffer&) = delete;
  BorrowedBuffer& operator=(const BorrowedBuffer&) = delete;

  LeakyBuf::Buffer& get() { return buffer_; }

 private:
  LeakyBuf& pool_;
  LeakyBuf::Buffer buffer_;
};

}  // namespace qor::io
