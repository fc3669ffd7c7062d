#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/httputil/http_request.h"
#include "protocol/inteface/user_auth.h"
#include "util/net/conn.h"

namespace qor::httputil {

// How long the head read may wait when the caller has not read the head itself.
inline constexpr std::chrono::seconds kHeadReadTimeout{20};

// The proxy request from preRead when it holds more than one octet, else from one read of at most
// bufferSize octets. The end of the client's stream gives an error whose text is net::kEofText.
// A client refused by the validator is sent a 401 answer before the error returns.
asio::awaitable<Result<Request>> NewHTTPRequest(net::Conn& conn, std::size_t bufferSize,
                                                inteface::BasicAuthInterface& validator,
                                                std::span<const std::uint8_t> preRead);

}  // namespace qor::httputil
