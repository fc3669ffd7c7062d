#pragma once
// The SOCKS5 greeting: version, NMETHODS and the methods the client offers.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "protocol/socks/structs.h"
#include "util/error.h"
#include "util/net/conn.h"

namespace qor::socks {

struct MethodsRequest {
  std::uint8_t ver = kVersion;
  std::uint8_t methodsCount = 0;
  std::vector<std::uint8_t> bytes;  // the greeting as read
  net::Conn* rw = nullptr;          // where Reply writes; set by NewMethodsRequest

  std::span<const std::uint8_t> Methods() const;
  std::uint8_t MethodsCount() const { return methodsCount; }
  // Did the client offer this method?
  bool Select(std::uint8_t method) const;
  // Writes the method choice 0x05, method.
  asio::awaitable<std::error_code> Reply(std::uint8_t method) const;
};

// A greeting taken from one read: version 5 and exactly NMETHODS method octets.
Result<MethodsRequest> ParseMethodsRequest(std::span<const std::uint8_t> greeting);

// The greeting from preRead when it holds at least two octets (the caller has already read it),
// else from one read of at most kGreetingReadSize octets.
asio::awaitable<Result<MethodsRequest>> NewMethodsRequest(net::Conn& conn, std::span<const std::uint8_t> preRead);

}  // namespace qor::socks
