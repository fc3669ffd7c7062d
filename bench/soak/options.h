#pragma once
// The soak's command line.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qor::soak {

struct SoakOptions {
  std::string core;                          // the qor-core program
  std::string bench;                         // qor-bench, whose upstream stand-in the core uses
  std::chrono::seconds duration{60};         // of load: a warm-up, then the measured span
  std::size_t concurrency = 500;             // tunnels in flight
  std::size_t openPerSecond = 1000;          // new tunnels at most
  std::chrono::milliseconds thinkMax{2000};  // a client's longest pause between writes
  std::uint16_t basePort = 21000;            // API, upstreams, target, then the proxies' ports; 0: any free block
  std::size_t slots = 6;                     // proxies carrying traffic
  std::size_t stableSlots = 4;               // of which never changed
  std::size_t portsPerSlot = 8;
  rlim_t coreOpenFiles = 0;                        // 0: as this program's (the core raises soft to hard)
  std::optional<std::chrono::seconds> exhaustFor;  // EMFILE span; by default a tenth of the run
  std::chrono::seconds burstEvery{10};
  std::size_t burstSize = 12;
  std::chrono::milliseconds pollEvery{200};
  std::chrono::milliseconds slowGap{1000};
  std::chrono::seconds headDeadline{20};    // the core's, for a request head
  std::chrono::seconds answerDeadline{10};  // the core's, for the upstream's answer to CONNECT
  std::chrono::seconds farEnd{5};           // a vanished client's far end must have ended by then
  std::chrono::seconds settle{5};
  double maxUnexpectedRatio = 0.001;  // of all tunnels
  double maxRssGrowthMiB = 32;
  std::uint64_t seed = 0;  // 0: from the clock
  bool keepWorkDir = false;
};

// The run's ports lie in basePort … basePort + PortSpan, below the kernel's ephemeral ports.
inline constexpr std::uint16_t kHighestPort = 32767;
std::size_t PortSpan(const SoakOptions& o);

// The options, or none with the complaint in `error`.
std::optional<SoakOptions> ParseOptions(int argc, char** argv, std::string& error);
std::string Usage();

}  // namespace qor::soak
