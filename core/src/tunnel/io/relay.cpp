#include "tunnel/io/relay.h"

#include <asio/experimental/awaitable_operators.hpp>
#include <exception>
#include <optional>
#include <span>

#include "tunnel/io/close_conn.h"
#include "tunnel/io/leaky_buf.h"
#include "util/net/io_error.h"

namespace qor::io {

namespace {

// The first direction to end decides the relay's outcome and, with closeBoth, ends the other.
struct RelayEnd {
  net::Conn& upstream;
  net::Conn& client;
  bool closeBoth;
  std::optional<Error> first;

  void DirectionEnded(Error err) {
    if (first) return;
    first = std::move(err);
    if (closeBoth) {
      CloseConn(&client);
      CloseConn(&upstream);
    }
  }
};

asio::awaitable<void> copyDirection(net::Conn& destination, net::Conn& source,
                                    std::atomic<std::int64_t>& flow, RelayEnd& end) {
  CopyResult result = co_await ioCopy(destination, source, &flow);
  end.DirectionEnded(std::move(result.err));
}

}  // namespace

asio::awaitable<CopyResult> ioCopy(net::Conn& destination, net::Conn& source,
                                   std::atomic<std::int64_t>* progress) {
  CopyResult result;
  try {
    BorrowedBuffer borrowed(LeakyBuf::Shared());
    const std::span<std::uint8_t> buffer(borrowed.get());
    for (;;) {
      const net::ReadResult read = co_await source.ReadSome(buffer);
      if (read.n == 0) {
        // A read without octets always carries its error; end of stream included.
        result.err = Error(net::ErrorText(read.ec ? read.ec : asio::error::eof));
        break;
      }
      // Octets that came together with an error are delivered; the error comes back next read.
      if (const std::error_code ec = co_await destination.WriteAll(buffer.first(read.n))) {
        result.err = Error(net::ErrorText(ec));
        break;
      }
      result.copied += static_cast<std::int64_t>(read.n);
      if (progress) progress->store(result.copied, std::memory_order_relaxed);
    }
  } catch (const std::exception& fault) {
    result.err = Error(fault.what());
  } catch (...) {
    result.err = Error("unknown fault");
  }
  co_return result;
}

asio::awaitable<void> ioBind(net::Conn& upstream, net::Conn& client, TrafficCallback callback, bool closeBoth) {
  using namespace asio::experimental::awaitable_operators;
  std::atomic<std::int64_t> readFlow{0};
  std::atomic<std::int64_t> writeFlow{0};
  RelayEnd end{upstream, client, closeBoth, std::nullopt};
  Error outcome;
  try {
    co_await (copyDirection(upstream, client, readFlow, end) && copyDirection(client, upstream, writeFlow, end));
    outcome = end.first.value_or(Error());
  } catch (const std::exception& fault) {
    outcome = Error(fault.what());
  } catch (...) {
    outcome = Error("unknown fault");
  }
  if (callback) callback(outcome, readFlow.load(), writeFlow.load());
}

}  // namespace qor::io
