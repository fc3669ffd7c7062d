#pragma once
// The proxy's own plain-text HTTP error answer.

#include <asio/awaitable.hpp>
#include <string>
#include <string_view>

#include "util/net/conn.h"

namespace qor::httputil {

// "HTTP/1.1 <code> <reason> \n" + two headers + "\n\nerrorMsg: <message>": bare line feeds, a
// blank after the reason phrase, no Content-Length and no line end after the body.
std::string FormatHttpError(std::string_view message, int code);

// Writes FormatHttpError in one write; a failed write is ignored (the caller closes anyway).
asio::awaitable<void> HttpError(net::Conn& writer, std::string_view message, int code);

}  // namespace qor::httputil
