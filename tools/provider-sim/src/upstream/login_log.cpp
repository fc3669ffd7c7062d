#include "login_log.h"

namespace provsim {

void LoginLog::Add(UpstreamLogin login) {
  std::lock_guard lock(mutex_);
  // Numbers are not reused, even after Clear: after 1001 additions the list starts at 2.
  entries_.emplace_back(next_seq_++, std::move(login));
  if (entries_.size() > kCapacity) entries_.pop_front();
}

void LoginLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  idle_closes_ = 0;
}

void LoginLog::IdleClosed() {
  std::lock_guard lock(mutex_);
  ++idle_closes_;
}

nlohmann::ordered_json LoginLog::ToJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [seq, login] : entries_) {
    nlohmann::ordered_json entry;
    entry["seq"] = seq;
    entry["port"] = login.port;
    entry["protocol"] = login.protocol;
    entry["command"] = login.command;
    entry["username"] = login.username;
    entry["target"] = login.target;
    entry["exit_ip"] = login.exit_ip;
    entry["result"] = login.result;
    list.push_back(std::move(entry));
  }
  return {{"logins", std::move(list)}, {"idle_closes", idle_closes_}};
}

}  // namespace provsim
