#include "tunnel/io/leaky_buf.h"

#include <stdexcept>

namespace qor::io {

LeakyBuf::LeakyBuf(std::size_t bufSize, std::size_t maxIdle) : bufSize(bufSize), maxIdle(maxIdle) {
  freeList.reserve(maxIdle);  // so that Put never allocates
}

LeakyBuf::Buffer LeakyBuf::Get() {
  {
    std::lock_guard lock(mu_);
    if (!freeList.empty()) {
      Buffer buffer = std::move(freeList.back());
      freeList.pop_back();
      return buffer;
    }
  }
  return Buffer(bufSize);
}

void LeakyBuf::Put(Buffer buffer) {
  if (buffer.size() != bufSize) throw std::logic_error("invalid buffer size that's put into leaky buffer");
  std::lock_guard lock(mu_);
  if (freeList.size() < maxIdle) freeList.push_back(std::move(buffer));
}

std::size_t LeakyBuf::IdleCount() const {
  std::lock_guard lock(mu_);
  return freeList.size();
}

LeakyBuf& LeakyBuf::Shared() {
  // Never destroyed: relays may still run on the I/O threads while the process exits.
  static LeakyBuf* pool = new LeakyBuf(kLeakyBufSize, kLeakyBufMaxIdle);
  return *pool;
}

BorrowedBuffer::~BorrowedBuffer() {
  try {
    pool_.Put(std::move(buffer_));
  } catch (const std::logic_error&) {
    // Only a buffer resized by its borrower ends here; it is simply dropped.
  }
}

}  // namespace qor::io
