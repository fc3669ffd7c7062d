#include "tunnel/refusal_log.h"

#include <iterator>

#include "logging/log.h"

namespace qor::CommonTcp {

void RefusalLog::Refused(std::string_view ip) {
  if (Due(ip, Clock::now())) LOG_WARN(place_, "refused client", ip);
}

bool RefusalLog::Due(std::string_view ip, Clock::time_point now) {
  std::lock_guard lock(mu_);
  const std::string key(ip);
  if (const auto it = last_logged_.find(key); it != last_logged_.end() && now - it->second < kInterval) {
    return false;
  }
  if (last_logged_.size() >= kPruneAt) {
    for (auto it = last_logged_.begin(); it != last_logged_.end();) {
      it = now - it->second >= kInterval ? last_logged_.erase(it) : std::next(it);
    }
    // More new addresses within a minute than that is a flood: the first ones were logged.
    if (last_logged_.size() >= kPruneAt) return false;
  }
  last_logged_[key] = now;
  return true;
}

}  // namespace qor::CommonTcp
