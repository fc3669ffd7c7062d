#pragma once
// What the tunnels of one proxy port have done: how many are open, how many opened, the octets
// each way, and the failures by cause with the last one's text. Tunnels count with relaxed atomic
// adds and no allocation; only a failure takes the lock, to keep its text.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace qor::CommonTcp {

enum class FailureCause {
  ClientHandshake,      // the client's SOCKS5 or HTTP request was refused
  UpstreamUnreachable,  // the upstream could not be connected or written to
  UpstreamRefused,      // the upstream answered with a refusal, or closed without an answer
  UpstreamTimeout,      // the upstream did not connect or answer in time
};
inline constexpr std::size_t kFailureCauses = 4;

// The cause's name in the control API: "client_handshake", "upstream_unreachable", ...
std::string_view CauseName(FailureCause cause);

// Milliseconds since the Unix epoch, as the stats stamp events.
std::int64_t NowMs();

struct TrafficSnapshot {
  std::int64_t open = 0;    // tunnels relaying now
  std::int64_t opened = 0;  // tunnels that reached their target
  std::int64_t up = 0;      // octets client → upstream
  std::int64_t down = 0;    // octets upstream → client
  std::array<std::int64_t, kFailureCauses> failures{};
  std::int64_t lastSuccessMs = 0;  // 0: never
  std::int64_t lastFailureMs = 0;  // 0: never
  FailureCause lastCause = FailureCause::ClientHandshake;
  std::string lastFailure;

  // Adds another port's counts; the later last failure and success win.
  void Add(const TrafficSnapshot& other);
  // "working" when the latest event was a tunnel that reached its target, "failing" when it was
  // a failure, "idle" when there was neither.
  std::string_view Status() const;
};

class PortStats {
 public:
  // A tunnel reached its target and starts relaying.
  void Opened();
  // A tunnel that Opened has ended.
  void Closed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  // The relay raises these as it writes, so rates can be read while tunnels run.
  std::atomic<std::int64_t>& Up() { return up_; }
  std::atomic<std::int64_t>& Down() { return down_; }
  // A connection failed before it could relay.
  void Failed(FailureCause cause, std::string text);

  TrafficSnapshot Snapshot() const;

 private:
  std::atomic<std::int64_t> open_{0};
  std::atomic<std::int64_t> opened_{0};
  std::atomic<std::int64_t> up_{0};
  std::atomic<std::int64_t> down_{0};
  std::array<std::atomic<std::int64_t>, kFailureCauses> failures_{};
  // An event in the same millisecond as the other kind is stamped one later, so the order of the
  // two stamps is the order of the events.
  std::atomic<std::int64_t> lastSuccessMs_{0};
  std::atomic<std::int64_t> lastFailureMs_{0};

  mutable std::mutex mu_;  // guards the last failure's cause and text
  FailureCause lastCause_ = FailureCause::ClientHandshake;
  std::string lastFailure_;
};

}  // namespace qor::CommonTcp
