#pragma once
// Keeps the chosen number of tunnels in flight on one io_context, opening new ones at a bounded
// rate as others end, and keeps every tunnel's outcome for the end of the run.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <vector>

#include "tunnel_outcome.h"
#include "tunnel_runner.h"

namespace qor::soak {

struct LoadShape {
  PortLayout ports;
  std::chrono::milliseconds thinkMax{2000};
  std::size_t openPerSecond = 1000;
};

class LoadDriver {
 public:
  LoadDriver(asio::io_context& io, const TunnelContext& context, LoadShape shape);

  // Runs until Close: opens tunnels while fewer than the concurrency are in flight.
  asio::awaitable<void> Run();
  void Close() { closed_ = true; }
  // How many tunnels to keep in flight from now on; 0 opens none (those in flight run on).
  void SetConcurrency(std::size_t concurrency) { concurrency_ = concurrency; }

  std::size_t InFlight() const { return inFlight_; }
  std::size_t PeakInFlight() const { return peakInFlight_; }
  // Waits until no tunnel is in flight, or `limit` has passed; whether none is.
  asio::awaitable<bool> Drain(std::chrono::seconds limit);
  // Runs `count` probes on the first `slots` slots, ten at a time; how many completed.
  asio::awaitable<std::size_t> Probe(std::size_t count, std::size_t slots);

  const std::vector<ClientOutcome>& Outcomes() const { return outcomes_; }

 private:
  void Launch(const TunnelScript& script);

  asio::io_context& io_;
  const TunnelContext& context_;
  const LoadShape shape_;
  std::uint64_t nextId_ = 1;
  std::size_t concurrency_ = 0;
  std::size_t inFlight_ = 0;
  std::size_t peakInFlight_ = 0;
  std::size_t probesInFlight_ = 0;
  bool closed_ = false;
  std::vector<ClientOutcome> outcomes_;
};

}  // namespace qor::soak
