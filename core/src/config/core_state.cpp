#include "config/core_state.h"

namespace qor::server {

void UsedPortList::Add(std::int64_t port) {
  std::lock_guard lock(mu_);
  ++times_[port];
}

void UsedPortList::Remove(const std::vector<std::int64_t>& ports) {
  std::lock_guard lock(mu_);
  for (const std::int64_t port : ports) {
    const auto it = times_.find(port);
    if (it != times_.end() && --it->second == 0) times_.erase(it);
  }
}

bool UsedPortList::Contains(std::int64_t port) const {
  std::lock_guard lock(mu_);
  return times_.contains(port);
}

std::vector<std::int64_t> UsedPortList::Snapshot() const {
  std::lock_guard lock(mu_);
  std::vector<std::int64_t> ports;
  for (const auto& [port, times] : times_) ports.insert(ports.end(), static_cast<std::size_t>(times), port);
  return ports;
}

void UsedPortList::Clear() {
  std::lock_guard lock(mu_);
  times_.clear();
}

CoreState& CoreState::Get() {
  static CoreState state;
  return state;
}

void CoreState::SetAccount(Account account) {
  std::lock_guard lock(account_mu_);
  account_ = std::move(account);
}

Account CoreState::GetAccount() const {
  std::lock_guard lock(account_mu_);
  return account_;
}

// Must not be called from inside a WithConfig change, where the non-recursive config_mu_ is
// already held. To modify what was read, use WithConfig, since a snapshot followed by SetConfig
// can overwrite another thread's change.
Proxy::Config CoreState::ConfigSnapshot() const {
  std::lock_guard lock(config_mu_);
  return config_;
}

void CoreState::SetConfig(Proxy::Config config) {
  std::lock_guard lock(config_mu_);
  config_ = std::move(config);
}

void CoreState::SetRequestLog(Proxy::RequestLogSetting setting) {
  std::lock_guard lock(request_log_mu_);
  request_log_ = setting;
}

Proxy::RequestLogSetting CoreState::RequestLog() const {
  std::lock_guard lock(request_log_mu_);
  return request_log_;
}

}  // namespace qor::server
