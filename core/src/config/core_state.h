#pragma once
// The core's process-wide state: the signed-in account, the API port, the current configuration,
// the used-port list and the request log's setting. Each has its own guard; none is held while calling out.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "config/request_log_setting.h"

namespace qor::server {

struct Account {
  std::string name;
  std::string password;
};

// Ports taken by proxies; a port may appear more than once. Kept as counts by port, so that
// adding and removing the ports of a large proxy stays cheap however many ports are taken.
class UsedPortList {
 public:
  void Add(std::int64_t port);
  // Removes one occurrence of each given port.
  void Remove(const std::vector<std::int64_t>& ports);
  bool Contains(std::int64_t port) const;
  // Ascending, a port once per time it was added.
  std::vector<std::int64_t> Snapshot() const;
  void Clear();

 private:
  mutable std::mutex mu_;
  std::map<std::int64_t, std::int64_t> times_;
};

class CoreState {
 public:
  static CoreState& Get();

  void SetAccount(Account account);
  Account GetAccount() const;

  void SetApiPort(std::int64_t port) { api_port_.store(port); }
  std::int64_t ApiPort() const { return api_port_.load(); }

  // Runs `change(config)` under the configuration lock and returns what it returns.
  template <class Change>
  decltype(auto) WithConfig(Change&& change) {
    std::lock_guard lock(config_mu_);
    return std::forward<Change>(change)(config_);
  }
  Proxy::Config ConfigSnapshot() const;
  void SetConfig(Proxy::Config config);

  UsedPortList& UsedPorts() { return used_ports_; }

  // The setting each run's proxy starts with: qor-core's option, or the App's last /setRequestLog.
  void SetRequestLog(Proxy::RequestLogSetting setting);
  Proxy::RequestLogSetting RequestLog() const;

 private:
  mutable std::mutex account_mu_;
  Account account_;
  std::atomic<std::int64_t> api_port_{0};
  mutable std::mutex config_mu_;
  Proxy::Config config_;
  UsedPortList used_ports_;
  mutable std::mutex request_log_mu_;
  Proxy::RequestLogSetting request_log_;
};

}  // namespace qor::server
