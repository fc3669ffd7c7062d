#include "runtime/server.h"

#include <sys/resource.h>

#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "api/http_server.h"
#include "api/routes.h"
#include "config/config_store.h"
#include "config/core_state.h"
#include "logging/log.h"
#include "tunnel/tcp_proxy.h"

namespace qor::server {

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::int64_t NormalizeApiPort(std::int64_t port) { return port < 1 || port > 65534 ? 8888 : port; }

// The ports a proxy opened stay open after Close, and connections to them still call it: it must
// live as long as they do, which is until the process ends. Kept reachable, never destroyed.
void KeepForProcessLife(std::shared_ptr<CommonTcp::Interface> proxy) {
  static std::mutex mu;
  static auto* kept = new std::vector<std::shared_ptr<CommonTcp::Interface>>();
  std::lock_guard lock(mu);
  kept->push_back(std::move(proxy));
}

std::shared_ptr<CommonTcp::Interface> HandleProxy(const Proxy::Config& config) {
  auto proxy = std::make_shared<CommonTcp::Proxy>();
  proxy->SetProxyConfig(config);
  std::thread([proxy] { proxy->OpenListenerPort(); }).detach();
  return proxy;
}

void RunInLocal(std::int64_t port, const std::string& user_name, const std::string& password) {
  logging::Setup(true);
  LOG_INFO("RunInLocal....");
  CoreState& state = CoreState::Get();
  state.SetAccount({user_name, password});
  (void)Proxy::SetConfigPath(user_name);  // an unusable name keeps the earlier path

  Result<Proxy::Config> loaded = Proxy::ReadConfigList();
  if (loaded.err) {
    LOG_ERROR(loaded.err);
    return;
  }
  // The file holds no credentials; every proxy runs with the signed-in account's.
  for (Proxy::ItemConfig& item : loaded.value.contact.Proxies) {
    item.Username = user_name;
    item.Password = password;
  }
  state.SetConfig(loaded.value);
  state.SetApiPort(port);  // before the ports open, so that opening skips it

  auto proxy = HandleProxy(loaded.value);
  KeepForProcessLife(proxy);
  LOG_INFO("HandleProxy....");
  Api::StartHttpServer(port, proxy, Api::LocalRoutes());
}

void Close() {
  LOG_INFO("close server ....");
  CoreState::Get().SetAccount({});
  Api::CloseHttpServer();
}

}  // namespace qor::server
