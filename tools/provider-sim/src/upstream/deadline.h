#pragma once
// Races an operation against a timer; the loser is cancelled.

#include <asio/experimental/awaitable_operators.hpp>

#include <optional>

#include "upstream/asio_types.h"

namespace provsim {

// The operation's result, or nothing when the deadline came first. The operation must report
// its errors as values (kUseTuple), or a failure would wait for the timer.
template <class T>
awaitable<std::optional<T>> BeforeDeadline(awaitable<T> operation, SteadyTime deadline) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  auto outcome = co_await (std::move(operation) || timer.async_wait(kUseTuple));
  if (outcome.index() == 0) co_return std::move(std::get<0>(outcome));
  co_return std::nullopt;
}

}  // namespace provsim
