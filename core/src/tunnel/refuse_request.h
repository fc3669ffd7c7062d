#pragma once
// The end of a plain-HTTP request the proxy will not carry.

#include <asio/awaitable.hpp>
#include <string_view>

#include "util/net/conn.h"

namespace qor::CommonTcp {

// Writes the proxy's error answer, then reads and drops what the client still sends, for a
// moment and a bounded amount, before the caller closes: closing with octets unread would reset
// the connection, and a reset can discard the answer before the client has read it.
asio::awaitable<void> RefuseRequest(net::Conn& client, std::string_view message, int code);

}  // namespace qor::CommonTcp
