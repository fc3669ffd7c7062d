#pragma once
// The SOCKS5 request: VER CMD RSV ATYP DST.ADDR DST.PORT, and the server's replies to it.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::socks {

struct Request {
  std::uint8_t ver = 0;
  std::uint8_t cmd = 0;
  std::uint8_t reserve = 0;
  std::uint8_t addressType = 0;
  std::string addr;  // "host:port", "[host]:port" when the host holds a colon
  std::string port;  // decimal
  std::string host;  // IP literal or domain name
  std::vector<std::uint8_t> rawBytes;
  net::Conn* rw = nullptr;  // where replies go; set by NewRequest

  const std::string& Addr() const { return addr; }
  std::uint8_t CMD() const { return cmd; }

  // Each reply goes out in one write.
  asio::awaitable<std::error_code> NewReply(std::uint8_t rep, std::string_view replyAddr) const;
  // The reply naming 0.0.0.0:0.
  asio::awaitable<std::error_code> TCPReply(std::uint8_t rep) const;
  asio::awaitable<std::error_code> UDPReply(std::uint8_t rep, std::string_view replyAddr) const;
};

// A request taken from one read. The port is the last two octets read; a domain name runs from
// offset 5 up to the port (its length octet is not consulted). A request of another version, or
// too short for its header, address and port, is an error.
Result<Request> ParseRequest(std::span<const std::uint8_t> message);

// One read of at most kRequestReadSize octets, parsed. A request that does not parse is answered
// with general failure before the error returns.
asio::awaitable<Result<Request>> NewRequest(net::Conn& conn);

}  // namespace qor::socks
