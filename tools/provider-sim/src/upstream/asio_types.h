#pragma once
// The Asio vocabulary of the upstream: coroutines whose operations return their error codes
// as values instead of throwing.

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>

#include <chrono>

namespace provsim {

using asio::awaitable;
using tcp = asio::ip::tcp;
using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr auto kUseTuple = asio::experimental::as_tuple(asio::use_awaitable);

// How long a client may take to send one protocol message.
inline constexpr std::chrono::seconds kMessageTimeout{20};
// How long dialling a target may take.
inline constexpr std::chrono::seconds kDialTimeout{10};

}  // namespace provsim
