#pragma once
// Opening a TCP connection to the upstream service, apart from speaking to it.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <memory>
#include <string_view>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::CommonTcp {

// Resolves address ("host:port") and connects within timeout. The connection belongs to
// executor. The error is the cause alone ("i/o timeout" when the time ran out).
asio::awaitable<Result<std::unique_ptr<net::Conn>>> DialTcp(asio::any_io_executor executor, std::string_view address,
                                                            net::Clock::duration timeout);

}  // namespace qor::CommonTcp
