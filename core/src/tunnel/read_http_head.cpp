#include "tunnel/read_http_head.h"

#include <array>

#include "protocol/sni/sni.h"
#include "util/net/io_error.h"
#include "util/net/read_full.h"

namespace qor::CommonTcp {

namespace {

constexpr std::uint8_t kSocksVersion = 0x05;
constexpr std::uint8_t kTlsHandshake = 0x16;
constexpr std::size_t kTlsRecordHeaderSize = 5;
constexpr std::size_t kMaxTlsRecordBody = sni::kLookAheadSize - kTlsRecordHeaderSize;
constexpr std::size_t kReadSize = 1024;

// What ended the head, by the octet that ended it.
enum class HeadEnd { None, Http, Socks, TlsRecord };

Error ReadError(const std::error_code& ec) { return Error(net::ErrorText(ec)); }

// Appends exactly n octets to the head; on failure nothing is appended and the error is kept.
asio::awaitable<bool> appendExactly(net::Conn& conn, Head& head, std::size_t n) {
  const std::size_t start = head.octets.size();
  head.octets.resize(start + n);
  if (const std::error_code ec = co_await net::ReadFull(conn, std::span(head.octets).subspan(start))) {
    head.octets.resize(start);
    head.err = ReadError(ec);
    co_return false;
  }
  co_return true;
}

// The first TLS record after its first octet, which the caller has read.
asio::awaitable<Head> readTlsRecord(net::Conn& conn, Head head) {
  if (!co_await appendExactly(conn, head, kTlsRecordHeaderSize - 1)) co_return head;
  const std::size_t length = (std::size_t{head.octets[3]} << 8) | head.octets[4];
  (void)co_await appendExactly(conn, head, std::min(length, kMaxTlsRecordBody));
  co_return head;
}

// 0x05 has been taken: the greeting's remainder comes in one read.
asio::awaitable<Head> readSocksGreeting(net::Conn& conn, Head head) {
  head.isHTTP = false;
  std::array<std::uint8_t, kSocksGreetingReadSize> rest;
  const net::ReadResult read = co_await conn.ReadSome(rest);
  head.octets.insert(head.octets.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(read.n));
  if (read.ec) head.err = ReadError(read.ec);
  co_return head;
}

}  // namespace

asio::awaitable<Head> readHttpHead(net::Conn& conn, HeadMode mode) {
  Head head;
  std::uint8_t previous = '\n';
  std::array<std::uint8_t, kReadSize> window;
  while (head.octets.size() < kMaxHeadSize) {
    // Read, keep the octets that belong to the head and put the rest back for the next reader: a
    // client that sends its head and waits for the answer costs one read.
    const std::size_t readAtMost = std::min(window.size(), kMaxHeadSize - head.octets.size());
    const net::ReadResult read = co_await conn.ReadSome(std::span(window).first(readAtMost));
    if (read.n == 0) {
      head.err = ReadError(read.ec ? read.ec : asio::error::eof);
      co_return head;
    }
    HeadEnd end = HeadEnd::None;
    std::size_t taken = 0;
    while (taken < read.n && end == HeadEnd::None) {
      const std::uint8_t c = window[taken++];
      if (c == kTlsHandshake && head.octets.empty() && taken == 1 && mode != HeadMode::HttpOnly) {
        end = HeadEnd::TlsRecord;
      } else if (c == kSocksVersion && mode != HeadMode::HttpOnly) {
        end = HeadEnd::Socks;
      } else if (c == '\n') {
        if (mode == HeadMode::FirstLine || previous == '\n') end = HeadEnd::Http;
        previous = c;
      } else if (c != '\r') {
        previous = c;
      }
    }
    // A SOCKS5 greeting's remainder usually came in the same read: it is taken with the version
    // octet, which saves a second read.
    const bool greetingSeen = end == HeadEnd::Socks && read.n > taken;
    const std::size_t take = greetingSeen ? taken + std::min(kSocksGreetingReadSize, read.n - taken) : taken;
    const std::span<const std::uint8_t> arrived(window.data(), read.n);
    head.octets.insert(head.octets.end(), arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(take));
    conn.Unread(arrived.subspan(take));
    switch (end) {
      case HeadEnd::None:
        continue;
      case HeadEnd::Http:
        if (mode == HeadMode::FirstLine) head.octets.pop_back();  // the line feed is not kept
        co_return head;
      case HeadEnd::Socks:
        if (greetingSeen) {
          head.isHTTP = false;
          co_return head;
        }
        co_return co_await readSocksGreeting(conn, std::move(head));
      case HeadEnd::TlsRecord:
        co_return co_await readTlsRecord(conn, std::move(head));
    }
  }
  head.err = Error(std::string(kHeadTooLarge));
  co_return head;
}

}  // namespace qor::CommonTcp
