#include "scenarios.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <memory>

#include "percentile.h"
#include "proc_stats.h"

namespace qor::bench {

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGiB = kMiB * 1024.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs io until every task ends, or until a hard stop well past the planned time.
void RunBounded(asio::io_context& io, std::chrono::milliseconds limit) { io.run_for(limit); }

// The figures of a loop that repeats one operation until the time is up: how many (`unit` + "s"),
// how fast, how long each took, and the proxy's CPU time per operation since `before`.
nlohmann::json TimedFigures(const char* scenario, const std::string& unit, const std::vector<double>& latenciesMs,
                            std::size_t failures, const ScenarioOptions& options, const ProcessUsage& before,
                            Clock::time_point start) {
  // CPU spent on failed operations falls on the successful ones, since only those are counted: 2 s
  // of CPU over 10000 successes gives 200 µs each.
  const ProcessUsage after = ReadUsage(options.proxyPids);
  const double elapsed = Seconds(Clock::now() - start);
  const double count = static_cast<double>(latenciesMs.size());
  // The divisor leaves out the grace time after the planned end: a 5 s run that a stalled
  // operation stretches to 6 s still divides by 5, while a run that ends early divides by its real
  // length.
  return {{"scenario", scenario},
          {unit + "s", latenciesMs.size()},
          {"failures", failures},
          {unit + "s_per_s", count / std::min(elapsed, Seconds(options.duration))},
          {"p50_ms", Percentile(latenciesMs, 0.50)},
          {"p99_ms", Percentile(latenciesMs, 0.99)},
          {"proxy_cpu_us_per_" + unit, count > 0 ? (after.cpuSeconds - before.cpuSeconds) * 1e6 / count : 0.0}};
}

}  // namespace

nlohmann::json RunSetup(const ScenarioOptions& options) {
  asio::io_context io(1);
  std::vector<double> latenciesMs;
  std::size_t failures = 0;
  std::size_t inFlight = 0;
  std::size_t next = 0;
  const ProcessUsage before = ReadUsage(options.proxyPids);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + options.duration;
  for (std::size_t w = 0; w < options.workers; ++w) {
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          while (Clock::now() < end) {
            const Clock::time_point begun = Clock::now();
            ++inFlight;
            std::optional<tcp::socket> tunnel = co_await OpenTunnel(options.plan, next++, 'S');
            --inFlight;
            if (!tunnel) {
              ++failures;
              continue;
            }
            latenciesMs.push_back(Seconds(Clock::now() - begun) * 1000.0);
          }
        },
        asio::detached);
  }
  // A tunnel still opening a second after the end has stalled; it is counted, not waited for.
  RunBounded(io, options.duration + std::chrono::seconds(1));
  nlohmann::json figures = TimedFigures("setup", "tunnel", latenciesMs, failures, options, before, start);
  figures["stalled"] = inFlight;
  return figures;
}

nlohmann::json RunBulk(const ScenarioOptions& options, bool download) {
  asio::io_context io(1);
  std::vector<std::optional<tcp::socket>> tunnels(options.tunnels);
  std::size_t opened = 0;
  for (std::size_t i = 0; i < options.tunnels; ++i) {
    asio::co_spawn(
        io,
        [&, i]() -> asio::awaitable<void> {
          tunnels[i] = co_await OpenTunnel(options.plan, i, download ? 'D' : 'U');
          if (tunnels[i]) ++opened;
        },
        asio::detached);
  }
  RunBounded(io, std::chrono::seconds(10));
  io.restart();

  std::uint64_t octets = 0;
  const ProcessUsage before = ReadUsage(options.proxyPids);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + options.duration;
  for (std::optional<tcp::socket>& tunnel : tunnels) {
    if (!tunnel) continue;
    asio::co_spawn(
        io,
        [&, socket = &*tunnel]() -> asio::awaitable<void> {
          std::vector<char> buffer(options.plan.step, 'u');
          while (Clock::now() < end) {
            auto [ec, n] = download ? co_await socket->async_read_some(asio::buffer(buffer), kTuple)
                                    : co_await asio::async_write(*socket, asio::buffer(buffer), kTuple);
            if (ec) break;
            octets += n;
          }
        },
        asio::detached);
  }
  RunBounded(io, options.duration + std::chrono::seconds(5));
  const double elapsed = Seconds(Clock::now() - start);
  const ProcessUsage after = ReadUsage(options.proxyPids);
  const double cpu = after.cpuSeconds - before.cpuSeconds;
  return {{"scenario", download ? "download" : "upload"},
          {"tunnels", opened},
          {"step", options.plan.step},
          {"mib_per_s", static_cast<double>(octets) / kMiB / elapsed},
          {"proxy_cpu_s_per_gib", octets > 0 ? cpu / (static_cast<double>(octets) / kGiB) : 0.0}};
}

nlohmann::json RunRequests(const ScenarioOptions& options) {
  asio::io_context io(1);
  std::vector<double> latenciesMs;
  std::size_t failures = 0;
  const ProcessUsage before = ReadUsage(options.proxyPids);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + options.duration;
  for (std::size_t w = 0; w < options.workers; ++w) {
    asio::co_spawn(
        io,
        [&, w]() -> asio::awaitable<void> {
          std::optional<tcp::socket> connection;
          std::string pending;
          while (Clock::now() < end && failures < 1000) {
            if (!connection) {
              connection = co_await ConnectToProxy(options.plan, w);
              pending.clear();
              if (!connection) {
                ++failures;
                continue;
              }
            }
            const Clock::time_point begun = Clock::now();
            if (!co_await PlainRequest(*connection, options.plan, pending)) {
              ++failures;
              connection.reset();
              continue;
            }
            latenciesMs.push_back(Seconds(Clock::now() - begun) * 1000.0);
          }
        },
        asio::detached);
  }
  RunBounded(io, options.duration + std::chrono::seconds(1));
  return TimedFigures("requests", "request", latenciesMs, failures, options, before, start);
}

nlohmann::json RunIdle(const ScenarioOptions& options) {
  asio::io_context io(1);
  std::vector<tcp::socket> held;
  held.reserve(options.tunnels);
  std::size_t next = 0;
  std::size_t failures = 0;
  const ProcessUsage before = ReadUsage(options.proxyPids);
  const Clock::time_point end = Clock::now() + options.duration;
  for (std::size_t w = 0; w < options.workers; ++w) {
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          while (next < options.tunnels && Clock::now() < end && failures < 100) {
            std::optional<tcp::socket> tunnel = co_await OpenTunnel(options.plan, next++, 'S');
            if (tunnel) {
              held.push_back(std::move(*tunnel));
            } else {
              ++failures;
            }
          }
        },
        asio::detached);
  }
  RunBounded(io, options.duration + std::chrono::seconds(10));
  const ProcessUsage after = ReadUsage(options.proxyPids);
  const double count = static_cast<double>(held.size());
  nlohmann::json result = {{"scenario", "idle"},
                           {"tunnels", held.size()},
                           {"failures", failures},
                           {"rss_kib_per_tunnel", count > 0 ? (after.rssKiB - before.rssKiB) / count : 0.0},
                           {"pss_kib_per_tunnel", count > 0 ? (after.pssKiB - before.pssKiB) / count : 0.0},
                           {"proxy_rss_kib", after.rssKiB}};
  held.clear();
  return result;
}

}  // namespace qor::bench
