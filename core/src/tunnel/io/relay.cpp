#include "tunnel/io/relay.h"

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <optional>

#include "tunnel/io/close_conn.h"
#include "tunnel/io/copy_step.h"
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

// splice(2) needs the socket itself non-blocking. Asio has made it so after the socket's first
// asynchronous operation; this only covers a socket that had none.
void UseNonBlocking(net::Conn& conn) {
  if (conn.IsOpen() && !conn.Socket().native_non_blocking()) {
    std::error_code ignored;
    conn.Socket().native_non_blocking(true, ignored);
  }
}

asio::awaitable<void> copyDirection(net::Conn& destination, net::Conn& source,
                                    std::atomic<std::int64_t>& flow, RelayEnd& end) {
  CopyResult result = co_await ioCopy(destination, source, &flow);
  end.DirectionEnded(std::move(result.err));
}

}  // namespace

asio::awaitable<CopyResult> ioCopy(net::Conn& destination, net::Conn& source,
                                   std::atomic<std::int64_t>* progress, PipePool& pipes) {
  CopyResult result;
  try {
    bool splice = true;
    for (;;) {
      StepEnd end;
      {
        std::optional<BorrowedPipe> pipe;
        if (splice) pipe.emplace(pipes);
        if (pipe && *pipe) {
          UseNonBlocking(source);
          UseNonBlocking(destination);
          end = co_await SpliceStep(destination, source, *pipe, result, progress);
        } else {
          end = co_await BufferStep(destination, source, result, progress);
        }
      }
      if (end == StepEnd::Ended) break;
      if (end == StepEnd::Unsupported) {
        splice = false;
      } else if (end == StepEnd::Yield) {
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
      } else if (const std::error_code ec = co_await WaitReadable(source)) {
        result.err = Error(net::ErrorText(ec));
        break;
      }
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
