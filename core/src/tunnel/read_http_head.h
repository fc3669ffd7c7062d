#pragma once
// The first octets of a client connection, which tell SOCKS5 from HTTP. Nothing past the head is
// consumed: octets that arrived with it are put back on the connection (Conn::Unread), and the
// rest of the stream is relayed as it is.

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::CommonTcp {

enum class HeadMode {
  FirstLine = 1,  // stop at the first line feed, which is not kept
  EmptyLine = 2,  // stop after the empty line that ends an HTTP head ("\r\n" or "\n" lines)
  // As EmptyLine, on a connection already known to speak HTTP: a later request on a kept-alive
  // client connection, or an answer from upstream. No SOCKS5 or TLS detection.
  HttpOnly = 3,
};

// A head that grows past this is cut off and reading stops with kHeadTooLarge.
inline constexpr std::size_t kMaxHeadSize = 64 * 1024;
inline constexpr std::string_view kHeadTooLarge = "head too large";
// The most a SOCKS5 greeting takes after its version octet.
inline constexpr std::size_t kSocksGreetingReadSize = 300;

struct Head {
  std::vector<std::uint8_t> octets;
  bool isHTTP = true;  // false: SOCKS5, the octets hold 0x05 and the rest of the greeting
  Error err;           // why reading stopped early, if it did
};

// Reads under the connection's read deadline (the caller sets it):
//  - 0x16 first (a TLS handshake record): the record's header and body, up to the SNI reader's
//    look-ahead window, as an HTTP head, so that a bare ClientHello reaches the SNI path;
//  - 0x05 anywhere: SOCKS5; up to 300 octets after it complete the greeting, taken at once when
//    they have arrived with it, else by one more read;
//  - otherwise an HTTP head, up to the end the mode asks for.
asio::awaitable<Head> readHttpHead(net::Conn& conn, HeadMode mode);

}  // namespace qor::CommonTcp
