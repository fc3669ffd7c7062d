/*
 * Handles a connection as one coroutine: Serve reads the fixed-size head, Play runs Receive and
 * Send in the order the head's mode needs, and the finished verdict goes to the ledger. The steps
 * of a connection share one TargetVerdict, whose checked and sent counts double as the stream
 * offsets of the next read and the next generated write. A connection that ends before a whole
 * head, or whose head does not decode, leaves no verdict.
 */
#include "target.h"

#include <array>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <vector>

#include "bench_net.h"
#include "tunnel_head.h"

namespace qor::soak {

namespace {

using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t kChunk = 64 * 1024;

// Reads to the end of the client's stream, checking it from where the verdict stands; with echo,
// sends each read back as it came. A wrong octet ends the connection at once.
asio::awaitable<void> Receive(tcp::socket& socket, const Stream& up, std::uint64_t planned, TargetVerdict& verdict,
                              bool echo) {
  std::vector<std::uint8_t> buffer(kChunk);
  for (;;) {
    auto [ec, n] = co_await socket.async_read_some(asio::buffer(buffer), kTuple);
    const std::span<const std::uint8_t> got(buffer.data(), n);
    const std::size_t good = up.MatchingPrefix(verdict.checked, got);
    verdict.checked += good;
    // A 1000-octet read that goes wrong at index 300 adds 300 to checked. Closing the socket also
    // makes a Send running beside this one fail its write, so Duplex can finish.
    if (good < n) {
      verdict.mismatch = true;
      std::error_code ignored;
      socket.close(ignored);
      co_return;
    }
    if (echo && n > 0) {
      auto [writeError, written] = co_await asio::async_write(socket, asio::buffer(buffer.data(), n), kTuple);
      verdict.sent += written;
      // A failed echo ends only the echoing; reading and checking go on until the connection ends.
      echo = !writeError;
    }
    if (ec) {
      verdict.endedByEof = ec == asio::error::eof;
      // An orderly end after 900 of 1000 planned octets sets endedByEof but not receivedAll.
      verdict.receivedAll = verdict.endedByEof && verdict.checked == planned;
      co_return;
    }
  }
}

asio::awaitable<void> Send(tcp::socket& socket, const Stream& down, std::uint64_t count, TargetVerdict& verdict) {
  std::vector<std::uint8_t> buffer(kChunk);
  while (verdict.sent < count) {
    // For a count of 100000 this gives 65536, then 34464.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), count - verdict.sent));
    down.Fill(verdict.sent, std::span(buffer.data(), n));
    auto [ec, written] = co_await asio::async_write(socket, asio::buffer(buffer.data(), n), kTuple);
    verdict.sent += written;
    if (ec) co_return;
  }
}

asio::awaitable<void> Play(tcp::socket& socket, const TunnelHead& head, const TunnelStreams& streams,
                           TargetVerdict& verdict) {
  using namespace asio::experimental::awaitable_operators;
  switch (head.mode) {
    case TargetMode::Echo:
      co_await Receive(socket, streams.up, head.up, verdict, true);
      break;
    case TargetMode::Duplex:
      // Both sides may write to one verdict because Receive leaves sent alone unless it echoes.
      co_await (Receive(socket, streams.up, head.up, verdict, false) && Send(socket, streams.down, head.down, verdict));
      break;
    case TargetMode::SendThenFin: {
      co_await Send(socket, streams.down, head.down, verdict);
      std::error_code ignored;
      socket.shutdown(tcp::socket::shutdown_send, ignored);
      // Nothing is planned from the client here, so receivedAll needs an orderly end with no
      // octets before it.
      co_await Receive(socket, streams.up, 0, verdict, false);
      break;
    }
    case TargetMode::ReadToEnd:
      co_await Receive(socket, streams.up, head.up, verdict, false);
      // The answer waits for the whole upstream and its orderly end; a short, reset or mismatched
      // one gets none.
      if (verdict.receivedAll) co_await Send(socket, streams.down, head.down, verdict);
      break;
  }
}

asio::awaitable<void> Serve(tcp::socket socket, std::uint64_t runSeed, TargetLedger& ledger) {
  std::array<std::uint8_t, kTunnelHeadSize> raw{};
  auto [ec, n] = co_await asio::async_read(socket, asio::buffer(raw), kTuple);
  if (ec) co_return;  // cut before the head was whole: nothing to check it against
  const std::optional<TunnelHead> head = DecodeHead(raw);
  if (!head) {
    ledger.CountDamagedHead();
    co_return;
  }
  TargetVerdict verdict;
  verdict.id = head->id;
  co_await Play(socket, *head, StreamsOf(runSeed, head->id), verdict);
  verdict.endedAt = Clock::now();
  ledger.Record(verdict);
}

}  // namespace

void StartTarget(asio::io_context& io, std::uint16_t port, std::uint64_t runSeed, TargetLedger& ledger) {
  // The ledger is held by reference, so it must outlive the connections served on io.
  bench::StartAccepting(io, port,
                        [runSeed, &ledger](tcp::socket socket) { return Serve(std::move(socket), runSeed, ledger); });
}

}  // namespace qor::soak
