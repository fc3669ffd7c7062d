#pragma once

#include <asio/awaitable.hpp>
#include <functional>

#include "config/config.h"
#include "util/net/conn.h"

namespace qor::Proxy {

// Serves one accepted client connection with the port's settings as they stood when it was
// accepted. It runs as a task of its own; a fault it throws is logged and ends only that task.
// The connection knows its peer's address already (accept gave it).
using ConnectionHandler = std::function<asio::awaitable<void>(net::Conn connection, ItemConfig item)>;

}  // namespace qor::Proxy
