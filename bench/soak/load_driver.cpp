/*
 * Runs each tunnel as a coroutine on one io_context. Run turns elapsed time into an allowance and
 * spends it through Launch, whose coroutine files the outcome and lowers the counters that Drain
 * and Probe poll. These fields have no lock, so the coroutines and callers must not run in
 * parallel.
 */
#include "load_driver.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace qor::soak {

namespace {

using namespace std::chrono_literals;
// Errors come back as values, so a timer wait that fails does not throw.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr auto kTick = 10ms;

asio::awaitable<void> Pause(asio::io_context& io, std::chrono::steady_clock::duration span) {
  asio::steady_timer timer(io, span);
  co_await timer.async_wait(kTuple);
}

}  // namespace

LoadDriver::LoadDriver(asio::io_context& io, const TunnelContext& context, LoadShape shape)
    : io_(io), context_(context), shape_(shape) {}

// Opens what the rate allows for the time that has passed, so that a tick that comes late (a busy
// machine) does not lower the rate; at most a second's worth at once.
asio::awaitable<void> LoadDriver::Run() {
  const double perSecond = static_cast<double>(shape_.openPerSecond);
  double allowance = 0;
  auto last = std::chrono::steady_clock::now();
  while (!closed_) {
    const auto now = std::chrono::steady_clock::now();
    // Fractions carry over: at 50 per second a 10 ms tick adds 0.5, so a tunnel opens every second
    // tick.
    allowance = std::min(perSecond, allowance + perSecond * std::chrono::duration<double>(now - last).count());
    last = now;
    for (; allowance >= 1 && inFlight_ < concurrency_; allowance -= 1) {
      Launch(PlanTunnel(context_.runSeed, nextId_++, shape_.ports, shape_.thinkMax));
    }
    co_await Pause(io_, kTick);
  }
}

void LoadDriver::Launch(const TunnelScript& script) {
  // Counted before the coroutine starts, so Run's next check of the concurrency already includes
  // this tunnel.
  ++inFlight_;
  if (script.probe) ++probesInFlight_;
  peakInFlight_ = std::max(peakInFlight_, inFlight_);
  // The lambda copies script, because the caller's argument is a temporary that is gone before the
  // tunnel ends.
  asio::co_spawn(
      io_,
      [this, script]() -> asio::awaitable<void> {
        ClientOutcome outcome = co_await RunTunnel(script, context_);
        // Nothing suspends between filing the outcome and lowering the counters, so a waiter that
        // sees zero finds the outcomes in place.
        outcomes_.push_back(std::move(outcome));
        --inFlight_;
        if (script.probe) --probesInFlight_;
      },
      asio::detached);
}

asio::awaitable<bool> LoadDriver::Drain(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (inFlight_ > 0 && std::chrono::steady_clock::now() < deadline) co_await Pause(io_, 100ms);
  co_return inFlight_ == 0;
}

asio::awaitable<std::size_t> LoadDriver::Probe(std::size_t count, std::size_t slots) {
  // An index, because push_back can invalidate iterators. Other tunnels may end meanwhile, so the
  // count below also filters on probe.
  const std::size_t first = outcomes_.size();
  for (std::size_t launched = 0; launched < count;) {
    // A count of 25 runs as 10, 10 and 5, each batch waiting for the one before.
    const std::size_t batchEnd = std::min(count, launched + 10);
    for (; launched < batchEnd; ++launched) Launch(PlanProbe(context_.runSeed, nextId_++, shape_.ports, slots));
    while (probesInFlight_ > 0) co_await Pause(io_, 20ms);
  }
  co_return static_cast<std::size_t>(
      std::count_if(outcomes_.begin() + static_cast<std::ptrdiff_t>(first), outcomes_.end(),
                    [](const ClientOutcome& out) { return out.script.probe && out.ending == Ending::Completed; }));
}

}  // namespace qor::soak
