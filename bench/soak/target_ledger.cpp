/*
 * Keeps the verdicts and the damaged-head count under one mutex; Find returns a copy, so callers
 * hold nothing inside the map.
 */
#include "target_ledger.h"

namespace qor::soak {

void TargetLedger::Record(const TargetVerdict& verdict) {
  std::lock_guard lock(mu_);
  // A later verdict with the same id replaces the earlier one.
  verdicts_[verdict.id] = verdict;
}

std::optional<TargetVerdict> TargetLedger::Find(std::uint64_t id) const {
  std::lock_guard lock(mu_);
  const auto found = verdicts_.find(id);
  if (found == verdicts_.end()) return std::nullopt;
  return found->second;
}

void TargetLedger::CountDamagedHead() {
  std::lock_guard lock(mu_);
  ++damagedHeads_;
}

std::uint64_t TargetLedger::DamagedHeads() const {
  std::lock_guard lock(mu_);
  return damagedHeads_;
}

}  // namespace qor::soak
