#include "exit_ip_picker.h"

namespace provsim {
namespace {

constexpr std::uint32_t kHostsPerRange = 254;  // .1 to .254
constexpr std::size_t kLeasesBeforeCleanup = 4096;

// Everything that selects the exit: the same account asking the same way in the same session.
std::string LeaseKey(const Targeting& t) {
  std::string key;
  for (const std::string* part : {&t.account, &t.zone, &t.region, &t.state, &t.city, &t.asn, &t.session}) {
    key += *part;
    key += '\x1f';  // unit separator: cannot occur in a user name part
  }
  return key;
}

}  // namespace

std::string ExitAddressAt(std::uint32_t index) {
  index %= 2 * kHostsPerRange;
  if (index < kHostsPerRange) return "203.0.113." + std::to_string(index + 1);
  return "198.51.100." + std::to_string(index - kHostsPerRange + 1);
}

std::string ExitIpPicker::Pick(const Targeting& targeting, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!targeting.Sticky()) return NextAddress();
  const std::string key = LeaseKey(targeting);
  if (const auto it = leases_.find(key); it != leases_.end() && now < it->second.expires) {
    return it->second.address;
  }
  if (leases_.size() >= kLeasesBeforeCleanup) DropExpired(now);
  Lease lease{NextAddress(), now + std::chrono::minutes(targeting.session_minutes)};
  leases_[key] = lease;
  return lease.address;
}

std::string ExitIpPicker::NextAddress() { return ExitAddressAt(next_++); }

void ExitIpPicker::DropExpired(Clock::time_point now) {
  std::erase_if(leases_, [now](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace provsim
