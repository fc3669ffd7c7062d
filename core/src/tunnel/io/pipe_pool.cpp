/*
 * Lends non-blocking pipes and takes them back under one mutex. open_ counts idle and lent pipes
 * alike: Get raises it only when it makes a pipe and Put lowers it only when it closes one.
 * BorrowedPipe pairs the two calls for one scope.
 */
#include "tunnel/io/pipe_pool.h"

#include <fcntl.h>
#include <unistd.h>

namespace qor::io {

PipePool::PipePool(std::size_t maxIdle, std::size_t maxOpen) : maxIdle_(maxIdle), maxOpen_(maxOpen) {
  idle_.reserve(maxIdle);  // so that Put never allocates
}

// Closes idle pipes only; borrowers must be gone first, since their destructors still call Put.
PipePool::~PipePool() {
  for (const Pipe& pipe : idle_) closePipe(pipe);
}

std::optional<Pipe> PipePool::Get() {
  std::lock_guard lock(mu_);
  if (!idle_.empty()) {
    const Pipe pipe = idle_.back();
    idle_.pop_back();
    return pipe;
  }
  // With nothing idle, open_ is the number lent: at maxOpen 1024, the 1025th borrower gets none.
  if (open_ >= maxOpen_) return std::nullopt;
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  ++open_;
  return Pipe{ends[0], ends[1]};
}

void PipePool::Put(Pipe pipe, bool empty) {
  std::lock_guard lock(mu_);
  if (empty && idle_.size() < maxIdle_) {
    idle_.push_back(pipe);
    return;
  }
  closePipe(pipe);
  --open_;
}

std::size_t PipePool::IdleCount() const {
  std::lock_guard lock(mu_);
  return idle_.size();
}

std::size_t PipePool::LentCount() const {
  std::lock_guard lock(mu_);
  return open_ - idle_.size();
}

PipePool& PipePool::Shared() {
  // Never destroyed: relays may still run on the I/O threads while the process exits.
  static PipePool* pool = new PipePool(kPipePoolMaxIdle, kPipePoolMaxOpen);
  return *pool;
}

void PipePool::closePipe(Pipe pipe) {
  ::close(pipe.readEnd);
  ::close(pipe.writeEnd);
}

BorrowedPipe::~BorrowedPipe() {
  if (pipe_) pool_.Put(*pipe_, pending == 0);
}

}  // namespace qor::io
