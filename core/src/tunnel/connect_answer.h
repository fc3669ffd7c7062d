#pragma once
// The HTTP upstream's answer to CONNECT. The client has already been answered; what matters is
// whether the upstream admitted the tunnel, and where the answer ends, because the tunnel's first
// octets may arrive in the same read and must reach the client.

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::CommonTcp {

// Reads with at most this many octets per read.
inline constexpr std::size_t kConnectAnswerReadSize = 1024;

struct ConnectAnswer {
  std::string statusLine;          // "HTTP/1.1 200 Connection established"
  std::vector<std::uint8_t> rest;  // the tunnel's octets that followed the head
};

// Reads up to and including the empty line that ends the answer head, under the connection's
// read deadline. The error is the cause alone: the read's, or "answer head too long" past
// httputil::kConnectAnswerMaxSize.
asio::awaitable<Result<ConnectAnswer>> ReadConnectAnswer(net::Conn& upstream);

// The status code of an HTTP status line ("HTTP/1.1 407 ..." gives 407); 0 for any other line.
int StatusOf(std::string_view statusLine);

// What a status line refuses: "" for a 2xx answer; else its code and reason ("407 Proxy
// Authentication Required"), or "bad answer: " and the line when it is not an HTTP status line.
// Never longer than 200 characters, and printable ASCII only.
std::string RefusalOf(std::string_view statusLine);

}  // namespace qor::CommonTcp
