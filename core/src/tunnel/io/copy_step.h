#pragma once
// One burst of a relay direction: moves what the source has ready, without waiting for more.
// A step holds its pipe or buffer only while octets are in flight; the caller waits for the
// source outside any step, so that a quiet connection holds neither.

#include <sys/types.h>

#include <asio/awaitable.hpp>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <system_error>

#include "tunnel/io/pipe_pool.h"
#include "tunnel/io/relay.h"
#include "util/net/conn.h"
#include "util/net/io_error.h"

namespace qor::io {

enum class StepEnd {
  WouldBlock,   // the source has nothing more for now (or a short read says so)
  Yield,        // the step moved its budget; other connections get their turn before the next
  Ended,        // the direction is over; result.err says why
  Unsupported,  // splice cannot serve these sockets: nothing was moved, copy through buffers
};

// Octets one step moves at most before it yields.
inline constexpr std::size_t kStepBudget = 512 * 1024;

// socket → pipe → socket with splice(2), draining the pipe after every fill.
asio::awaitable<StepEnd> SpliceStep(net::Conn& destination, net::Conn& source, BorrowedPipe& pipe,
                                    CopyResult& result, std::atomic<std::int64_t>* progress);

// Non-blocking reads into a buffer borrowed from LeakyBuf::Shared(); one write per read.
asio::awaitable<StepEnd> BufferStep(net::Conn& destination, net::Conn& source, CopyResult& result,
                                    std::atomic<std::int64_t>* progress);

// Counts octets the destination has taken.
inline void Delivered(CopyResult& result, std::atomic<std::int64_t>* progress, std::size_t n) {
  result.copied += static_cast<std::int64_t>(n);
  if (progress) progress->store(result.copied, std::memory_order_relaxed);
}

// What a non-blocking read from the source that moved no octets (`n` <= 0, `err` its errno)
// means for a step: nothing when the read is to be tried again (EINTR), else how the step ends
// (end of stream and failures set result.err).
inline std::optional<StepEnd> EmptyReadEnd(ssize_t n, int err, CopyResult& result) {
  if (n == 0) {
    result.err = Error(net::ErrorText(asio::error::eof));
    return StepEnd::Ended;
  }
  if (err == EINTR) return std::nullopt;
  if (err == EAGAIN || err == EWOULDBLOCK) return StepEnd::WouldBlock;
  result.err = Error(net::ErrorText(std::error_code(err, asio::error::get_system_category())));
  return StepEnd::Ended;
}

// Waits until the socket can be read (or written) without blocking, or has failed or closed.
asio::awaitable<std::error_code> WaitReadable(net::Conn& conn);
asio::awaitable<std::error_code> WaitWritable(net::Conn& conn);

}  // namespace qor::io
