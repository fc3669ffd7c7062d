#pragma once
// The HTTP upstream's answer to CONNECT. Its status is not examined (the client has already been
// answered); what matters is where the answer ends, because the tunnel's first octets may arrive
// in the same read and must reach the client.

#include <asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::CommonTcp {

// Reads with at most this many octets per read.
inline constexpr std::size_t kConnectAnswerReadSize = 1024;

// Reads up to and including the empty line that ends the answer head, under the connection's
// read deadline, and returns the octets that followed it in the last read. The error is the
// cause alone: the read's, or "answer head too long" past httputil::kConnectAnswerMaxSize.
asio::awaitable<Result<std::vector<std::uint8_t>>> ReadConnectAnswer(net::Conn& upstream);

}  // namespace qor::CommonTcp
