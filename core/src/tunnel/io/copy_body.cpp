#include "tunnel/io/copy_body.h"

#include <array>
#include <vector>

#include "util/net/io_error.h"

namespace qor::io {

namespace {

// Bodies are copied through a buffer on the copy's own frame: they are short-lived, and most come
// whole in their first read.
constexpr std::size_t kBodyBufferSize = 16 * 1024;

asio::awaitable<Error> Write(net::Conn& destination, std::span<const std::uint8_t> octets, std::int64_t& copied) {
  if (octets.empty()) co_return Error();
  if (const std::error_code ec = co_await destination.WriteAll(octets)) co_return Error(net::ErrorText(ec));
  copied += static_cast<std::int64_t>(octets.size());
  co_return Error();
}

}  // namespace

asio::awaitable<Error> CopyBody(net::Conn& destination, net::Conn& source, httputil::BodyFraming framing,
                                std::span<const std::uint8_t> head, std::int64_t& copied) {
  httputil::BodyScanner scanner(framing);
  std::vector<std::uint8_t> pending(head.begin(), head.end());  // written with the first body octets
  std::array<std::uint8_t, kBodyBufferSize> buffer;
  while (!scanner.Done()) {
    // Octets already put back on the source are taken at once, so that a head and the body that
    // came with it leave in one write.
    std::size_t n = source.TakeUnread(buffer);
    if (n == 0) {
      if (Error err = co_await Write(destination, pending, copied)) co_return err;
      pending.clear();
      const net::ReadResult read = co_await source.ReadSome(buffer);
      if (read.n == 0) {
        if (scanner.EndsAtClose() && read.ec == asio::error::eof) co_return Error();
        co_return Error(net::ErrorText(read.ec ? read.ec : asio::error::eof));
      }
      n = read.n;
    }
    const std::span<const std::uint8_t> arrived(buffer.data(), n);
    Result<std::size_t> taken = scanner.Scan(arrived);
    if (taken.err) co_return taken.err;
    source.Unread(arrived.subspan(taken.value));
    if (pending.empty()) {
      if (Error err = co_await Write(destination, arrived.first(taken.value), copied)) co_return err;
    } else {
      pending.insert(pending.end(), arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(taken.value));
    }
  }
  co_return co_await Write(destination, pending, copied);
}

}  // namespace qor::io
