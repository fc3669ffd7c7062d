#pragma once
// Reads until a buffer is full, for protocols whose messages have known lengths.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <system_error>

#include "util/net/conn.h"

namespace qor::net {

// Fills buffer completely, with as many reads as it takes. The stream ending first gives
// asio::error::eof; the connection's read deadline applies to every read.
asio::awaitable<std::error_code> ReadFull(Conn& conn, std::span<std::uint8_t> buffer);

}  // namespace qor::net
