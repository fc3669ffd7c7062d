#pragma once
// The verdict and the report of a soak run: one JSON line and a summary for people.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "soak_result.h"
#include "target_ledger.h"
#include "tunnel_outcome.h"

namespace qor::soak {

Tally CountOutcomes(const std::vector<ClientOutcome>& outcomes, const TargetLedger& ledger,
                    const CoreDeadlines& deadlines);

// Why the run fails: wrong octets, a crash, too many unexpected failures, growth, no recovery.
// Empty when it passes.
std::vector<std::string> Faults(const SoakResult& result);

nlohmann::json ReportJson(const SoakResult& result, const std::vector<std::string>& faults);
std::string ReportText(const SoakResult& result, const std::vector<std::string>& faults);

}  // namespace qor::soak
