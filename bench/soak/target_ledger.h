#pragma once
// What the target saw of each tunnel, kept for the end of the run, when each client's outcome is
// set beside its tunnel's far end. Written by the target's thread, read by the driver's.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace qor::soak {

using Clock = std::chrono::steady_clock;

struct TargetVerdict {
  std::uint64_t id = 0;
  std::uint64_t checked = 0;  // octets after the head that matched the client's stream
  bool mismatch = false;      // an octet that did not
  bool receivedAll = false;   // exactly the octets planned, then the client's end
  bool endedByEof = false;    // the connection ended with an orderly end (not a reset)
  std::uint64_t sent = 0;     // octets the target sent
  Clock::time_point endedAt{};
};

class TargetLedger {
 public:
  void Record(const TargetVerdict& verdict);
  std::optional<TargetVerdict> Find(std::uint64_t id) const;
  // A head that arrived whole but was not a head: octets damaged on the way in.
  void CountDamagedHead();
  std::uint64_t DamagedHeads() const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::uint64_t, TargetVerdict> verdicts_;
  std::uint64_t damagedHeads_ = 0;
};

}  // namespace qor::soak
