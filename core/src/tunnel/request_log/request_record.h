#pragma once
// One entry of a proxy's request log as the connection that owns it writes it: opened when the
// request is known, told when the upstream answered, ended once by whoever holds the record then
// (a moved-from record, or one that has ended, does nothing). A plain request's entry is written
// twice, at its opening and at its end; a tunnel's once more when it starts to relay. Without a
// log (switched off) every call does nothing. A record is 56 octets and allocates nothing; copies
// would end the same entry, so records are moved (the copy exists only for callbacks that must be
// copyable).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tunnel/port_stats.h"
#include "tunnel/request_log/request_log.h"

namespace qor::CommonTcp {

class RequestRecord {
 public:
  using Clock = std::chrono::steady_clock;

  RequestRecord() = default;
  // Opens `opening` in `log` (which may be null).
  RequestRecord(std::shared_ptr<RequestLog> log, const RequestLogEntry& opening);
  RequestRecord(RequestRecord&&) noexcept = default;  // the source's log pointer is left null
  RequestRecord& operator=(RequestRecord&&) noexcept = default;
  RequestRecord(const RequestRecord&) = default;
  RequestRecord& operator=(const RequestRecord&) = delete;

  // Octets of the entry, counted as they pass; written when it ends.
  void Moved(std::int64_t up, std::int64_t down) {
    up_ += up;
    down_ += down;
  }
  // The upstream answered at `at`, with this HTTP status (0: none); written when the entry ends.
  void Answered(int status, Clock::time_point at = Clock::now());
  // The tunnel now relays: what Answered noted shows while it runs.
  void Relaying();
  // Ends the entry with a failure, as the counters name it; `status` is the upstream's answer
  // when it gave one (a refusal).
  void Failed(FailureCause cause, std::string_view text, int status = 0);
  // Ends the entry as done ("ok").
  void Ended();

 private:
  // Ends the entry with `result`; `change` fills the rest.
  template <class Change>
  void End(LoggedResult result, const Change& change);
  std::int64_t ElapsedMs(Clock::time_point at) const;

  std::shared_ptr<RequestLog> log_;  // null once ended
  std::int64_t id_ = 0;
  Clock::time_point start_{};
  std::int64_t up_ = 0;
  std::int64_t down_ = 0;
  std::int32_t connectMs_ = -1;
  std::uint16_t status_ = 0;
};

}  // namespace qor::CommonTcp
