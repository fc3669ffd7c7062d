#pragma once
// One burst of a relay direction: moves what the source has ready, without waiting for more.
// A step holds its pipe or buffer only while octets are in flight; the caller waits for the
// source outside any step, so that a quiet connection holds neither.

#include <asio/awaitable.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tunnel/io/pipe_pool.h"
#include "tunnel/io/relay.h"
#include "util/net/conn.h"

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

// Waits until the socket can be read (or written) without blocking, or has failed or closed.
asio::awaitable<std::error_code> WaitReadable(net::Conn& conn);
asio::awaitable<std::error_code> WaitWritable(net::Conn& conn);

}  // namespace qor::io
