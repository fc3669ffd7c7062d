#pragma once
// Everything a soak run found, for the report.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classify.h"
#include "control_churn.h"
#include "core_watch.h"
#include "options.h"

namespace qor::soak {

// The tunnels, counted.
struct Tally {
  std::uint64_t tunnels = 0;
  std::uint64_t octetsChecked = 0;  // both directions: by the clients and by the target
  std::uint64_t mismatches = 0;     // tunnels with a wrong octet, and heads damaged on the way
  std::uint64_t damagedHeads = 0;   // of those, heads (not tied to a tunnel)
  std::array<std::uint64_t, kCategoryCount> byCategory{};
  std::map<std::string, std::uint64_t> causes;  // "category behaviour/cause" of every failure
  std::array<std::array<std::uint64_t, kEndingCount>, kBehaviourCount> endings{};  // what each behaviour did
  std::array<double, kBehaviourCount> seconds{};                                   // summed lifetimes, by behaviour
  std::uint64_t halfCloseAnswers = 0;          // half-closing clients that had the target's answer before the end
  std::vector<std::string> unexpectedSamples;  // the first unexpected failures, described
};

struct ExhaustionFigures {
  bool ran = false;
  rlim_t limit = 0;                   // the soft open-file limit set during it
  std::size_t descriptorsBefore = 0;  // the core's when it began
  bool dropped = false;               // the core's descriptors fell below the limit once the load stopped
  double secondsToDrop = 0;
  std::size_t probes = 0;  // tunnels opened then, the limit still low
  std::size_t probesCompleted = 0;
  bool apiAnswered = false;  // the control API answered then
};

// How a program that ended well ended, as ChildProcess::HowItEnded says it.
inline constexpr std::string_view kCleanExit = "exit status 0";

struct SoakResult {
  SoakOptions options;
  std::uint64_t seed = 0;
  std::string setupError;  // the run could not start
  std::string workDir;
  CoreSample fresh;  // after start-up and the proxies
  CoreSample start;  // after the warm-up and a settle
  CoreSample peak;
  CoreSample end;  // after the load and a settle
  std::optional<std::string> crash;
  std::string stopped;                       // how the core ended when stopped after the run (kCleanExit)
  std::string coreOutputTail;                // the end of the core's output, when it crashed or did not end cleanly
  std::optional<std::string> upstreamEnded;  // an upstream stand-in that ended during the run
  double loadSeconds = 0;
  std::size_t peakInFlight = 0;
  bool drained = true;  // every tunnel had ended by itself when the run stopped
  ExhaustionFigures exhaustion;
  ChurnFigures churn;
  Tally tally;
};

}  // namespace qor::soak
