#pragma once
// Sets a tunnel's client outcome beside what its target saw and against what its behaviour
// should have given, and sorts it: as planned, or failed for a known cause (its proxy was being
// changed, the core was out of descriptors), or failed unexpectedly.

#include <chrono>
#include <optional>
#include <string_view>

#include "target_ledger.h"
#include "tunnel_outcome.h"

namespace qor::soak {

enum class Category : std::uint8_t {
  Succeeded,      // a well-behaved tunnel that did everything it planned
  ExpectedFault,  // a faulty tunnel that ended the way its fault should end it
  ChangedProxy,   // failed while its proxy was changed through the control API
  Exhaustion,     // failed to open while the core was out of descriptors
  Aborted,        // still running when the run ended
  Unexpected,
};
inline constexpr std::size_t kCategoryCount = 6;
std::string_view Name(Category category);

// The core's own time limits, which some faults run into.
struct CoreDeadlines {
  std::chrono::seconds head{20};    // a client's request head must be complete by then
  std::chrono::seconds answer{10};  // the upstream's answer to CONNECT must have come by then
  std::chrono::seconds farEnd{5};   // a vanished client's far end must have ended by then
};

struct Classified {
  Category category = Category::Unexpected;
  std::string_view cause;  // how it fell short of its plan; empty when it did not
  bool mismatch = false;   // a wrong octet in either direction
};

Classified Classify(const ClientOutcome& out, const std::optional<TargetVerdict>& verdict,
                    const CoreDeadlines& deadlines);

}  // namespace qor::soak
