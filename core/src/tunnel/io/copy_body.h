#pragma once
// Copies one HTTP message body between connections, octets unchanged, stopping exactly at its end
// so that the next message's head stays for the next reader.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>

#include "protocol/httputil/body_framing.h"
#include "util/error.h"
#include "util/net/conn.h"

namespace qor::io {

// Copies a body of this framing from source to destination; octets past its end are put back on
// source (Conn::Unread). `head` (the message's head, may be empty) is written first, in the same
// write as the body's first octets. A body that runs until close ends without error at the end of
// source's stream; any other early end, or bad chunk syntax, is an error. `copied` grows by every
// octet written. No deadlines: closing either connection ends the copy.
asio::awaitable<Error> CopyBody(net::Conn& destination, net::Conn& source, httputil::BodyFraming framing,
                                std::span<const std::uint8_t> head, std::int64_t& copied);

}  // namespace qor::io
