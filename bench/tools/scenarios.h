#pragma once
// The load generator's scenarios. Each runs for a bounded time on one thread and returns its
// figures as JSON, the proxy's usage over the measured span included.

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "tunnel_client.h"

namespace qor::bench {

struct ScenarioOptions {
  TunnelPlan plan;
  std::vector<pid_t> proxyPids;
  std::chrono::milliseconds duration{5000};
  std::size_t workers = 8;  // setup: tunnels opened in parallel; requests: connections
  std::size_t tunnels = 1;  // bulk: tunnels at once; idle: tunnels held
};

// Open a tunnel, exchange 100 octets each way, close; again until the time is up.
nlohmann::json RunSetup(const ScenarioOptions& options);
// `tunnels` tunnels move octets target → client (download) or client → target.
nlohmann::json RunBulk(const ScenarioOptions& options, bool download);
// `workers` kept-alive proxy connections each send plain-HTTP GETs one after another.
nlohmann::json RunRequests(const ScenarioOptions& options);
// Opens `tunnels` tunnels, holds them, and reads the proxy's memory before and after.
nlohmann::json RunIdle(const ScenarioOptions& options);

}  // namespace qor::bench
