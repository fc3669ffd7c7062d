#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <functional>

#include "config/config.h"

namespace qor::Proxy {

// Serves one accepted client connection with the port's settings as they stood when it was
// accepted. It runs as a task of its own; a fault it throws is logged and ends only that task.
using ConnectionHandler =
    std::function<asio::awaitable<void>(asio::ip::tcp::socket connection, ItemConfig item)>;

}  // namespace qor::Proxy
