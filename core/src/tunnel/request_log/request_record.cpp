#include "tunnel/request_log/request_record.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qor::CommonTcp {

RequestRecord::RequestRecord(std::shared_ptr<RequestLog> log, const RequestLogEntry& opening)
    : log_(std::move(log)), start_(Clock::now()) {
  if (log_) id_ = log_->Open(opening);
}

std::int64_t RequestRecord::ElapsedMs(Clock::time_point at) const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at - start_).count();
}

void RequestRecord::Answered(int status, Clock::time_point at) {
  if (!log_) return;
  connectMs_ =
      static_cast<std::int32_t>(std::min<std::int64_t>(ElapsedMs(at), std::numeric_limits<std::int32_t>::max()));
  status_ = static_cast<std::uint16_t>(status);
}

void RequestRecord::Relaying() {
  if (!log_) return;
  log_->Update(id_, [this](RequestLogEntry& entry) {
    entry.connectMs = connectMs_;
    entry.status = status_;
  });
}

template <class Change>
void RequestRecord::End(LoggedResult result, const Change& change) {
  if (!log_) return;
  const std::int64_t durationMs = ElapsedMs(Clock::now());
  log_->Update(id_, [&](RequestLogEntry& entry) {
    entry.live = false;
    entry.result = result;
    entry.up = up_;
    entry.down = down_;
    entry.durationMs = durationMs;
    entry.connectMs = connectMs_;
    entry.status = status_;
    change(entry);
  });
  log_.reset();
}

void RequestRecord::Failed(FailureCause cause, std::string_view text, int status) {
  if (status != 0) Answered(status);
  End(ResultOf(cause), [text](RequestLogEntry& entry) { entry.error.Assign(text); });
}

void RequestRecord::Ended() {
  End(LoggedResult::Ok, [](RequestLogEntry&) {});
}

}  // namespace qor::CommonTcp
