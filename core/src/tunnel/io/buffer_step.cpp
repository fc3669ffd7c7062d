/*
 * Copies from one socket to another through a borrowed buffer for one turn, and tells the caller
 * whether the source ran dry, the copy ended or the budget was spent.
 */
#include <sys/socket.h>

#include <span>

#include "tunnel/io/copy_step.h"
#include "tunnel/io/leaky_buf.h"
#include "util/net/io_error.h"

namespace qor::io {

asio::awaitable<StepEnd> BufferStep(net::Conn& destination, net::Conn& source, CopyResult& result,
                                    std::atomic<std::int64_t>* progress) {
  BorrowedBuffer borrowed(LeakyBuf::Shared());
  const std::span<std::uint8_t> buffer(borrowed.get());
  std::size_t moved = 0;
  // Tested only before a read, so a turn can overshoot by less than one buffer.
  while (moved < kStepBudget) {
    const ssize_t n = ::recv(source.Socket().native_handle(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) {
      if (const auto end = EmptyReadEnd(n, errno, result)) co_return *end;
      continue;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (const std::error_code ec = co_await destination.WriteAll(buffer.first(got))) {
      result.err = Error(net::ErrorText(ec));
      co_return StepEnd::Ended;
    }
    // Counted after the whole write; a failed one adds nothing.
    Delivered(result, progress, got);
    moved += got;
    if (got < buffer.size()) co_return StepEnd::WouldBlock;  // the socket is drained for now
  }
  co_return StepEnd::Yield;
}

}  // namespace qor::io
