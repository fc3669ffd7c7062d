#pragma once
// Chooses the exit IP a connection appears to come from. Sticky names (with a session id) keep
// theirs for the session time; other names get the next address on every connection. The
// addresses are documentation ranges (203.0.113.0/24, 198.51.100.0/24): labels only, never dialled.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "decorated_name.h"

namespace provsim {

class ExitIpPicker {
 public:
  using Clock = std::chrono::steady_clock;

  std::string Pick(const Targeting& targeting, Clock::time_point now);

 private:
  struct Lease {
    std::string address;
    Clock::time_point expires;
  };

  std::string NextAddress();                // caller holds mutex_
  void DropExpired(Clock::time_point now);  // caller holds mutex_

  std::mutex mutex_;
  std::uint32_t next_ = 0;
  std::unordered_map<std::string, Lease> leases_;
};

// The address at `index` of the label pool, wrapping around.
std::string ExitAddressAt(std::uint32_t index);

}  // namespace provsim
