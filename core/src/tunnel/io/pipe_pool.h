#pragma once
// A pool of kernel pipes for the relay's zero-copy path: octets move socket → pipe → socket with
// splice(2) and never enter user memory. A pipe is lent for one burst of data and comes back
// empty, so an idle connection holds none. The pool bounds both the idle pipes it keeps and the
// pipes open at once (each costs two descriptors); when it can lend none the relay copies
// through a LeakyBuf buffer instead.

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace qor::io {

inline constexpr std::size_t kPipePoolMaxIdle = 128;
inline constexpr std::size_t kPipePoolMaxOpen = 1024;

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
};

class PipePool {
 public:
  PipePool(std::size_t maxIdle, std::size_t maxOpen);
  ~PipePool();
  PipePool(const PipePool&) = delete;
  PipePool& operator=(const PipePool&) = delete;

  // An idle pipe, or a fresh non-blocking one; none when maxOpen are open or the system refuses.
  std::optional<Pipe> Get();
  // Takes a pipe back. One that may still hold octets (empty false) is closed, never lent again.
  void Put(Pipe pipe, bool empty);

  std::size_t IdleCount() const;
  // Pipes lent and not yet put back.
  std::size_t LentCount() const;

  // The process-wide pool of the relay.
  static PipePool& Shared();

 private:
  void closePipe(Pipe pipe);

  const std::size_t maxIdle_;
  const std::size_t maxOpen_;
  mutable std::mutex mu_;  // guards idle_ and open_
  std::vector<Pipe> idle_;
  std::size_t open_ = 0;
};

// A pipe borrowed for one scope; it goes back however the scope ends. `pending` counts the
// octets in the pipe, so that a pipe left holding some is closed instead of reused.
class BorrowedPipe {
 public:
  explicit BorrowedPipe(PipePool& pool) : pool_(pool), pipe_(pool.Get()) {}
  ~BorrowedPipe();
  BorrowedPipe(const BorrowedPipe&) = delete;
  BorrowedPipe& operator=(const BorrowedPipe&) = delete;

  explicit operator bool() const { return pipe_.has_value(); }
  const Pipe& get() const { return *pipe_; }
  std::size_t pending = 0;

 private:
  PipePool& pool_;
  std::optional<Pipe> pipe_;
};

}  // namespace qor::io
