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

Error ReadError(const std::error_code& ec) { return Error(net::ErrorText(ec)); }

// The first TLS record after its first octet, which the caller has read.
asio::awaitable<Head> readTlsRecord(net::Conn& conn, Head head) {
  std::array<std::uint8_t, kTlsRecordHeaderSize - 1> rest;
  if (const std::error_code ec = co_await net::ReadFull(conn, rest)) {
    head.err = ReadError(ec);
    co_return head;
  }
  head.octets.insert(head.octets.end(), rest.begin(), rest.end());
  const std::size_t length = std::min<std::size_t>((std::size_t{rest[2]} << 8) | rest[3], kMaxTlsRecordBody);
  const std::size_t bodyStart = head.octets.size();
  head.octets.resize(bodyStart + length);
  if (const std::error_code ec = co_await net::ReadFull(conn, std::span(head.octets).subspan(bodyStart))) {
    head.octets.resize(bodyStart);
    head.err = ReadError(ec);
  }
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
  std::array<std::uint8_t, 1> octet;
  while (head.octets.size() < kMaxHeadSize) {
    const net::ReadResult read = co_await conn.ReadSome(octet);
    if (read.n == 0) {
      head.err = ReadError(read.ec ? read.ec : asio::error::eof);
      co_return head;
    }
    const std::uint8_t c = octet[0];
    if (c == kTlsHandshake && head.octets.empty()) {
      head.octets.push_back(c);
      co_return co_await readTlsRecord(conn, std::move(head));
    }
    if (c == kSocksVersion) {
      head.octets.push_back(c);
      co_return co_await readSocksGreeting(conn, std::move(head));
    }
    if (c == '\r') {
      head.octets.push_back(c);
      continue;
    }
    if (c == '\n') {
      if (mode == HeadMode::FirstLine) co_return head;
      head.octets.push_back(c);
      if (previous == '\n') co_return head;
    } else {
      head.octets.push_back(c);
    }
    previous = c;
  }
  head.err = Error("head too large");
  co_return head;
}

}  // namespace qor::CommonTcp
