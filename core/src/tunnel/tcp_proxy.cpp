#include "tunnel/tcp_proxy.h"

#include "config/core_state.h"
#include "logging/log.h"

namespace qor::CommonTcp {

using qor::Proxy::ItemConfig;

Proxy::~Proxy() { StopOpeningPorts(); }

void Proxy::StopOpeningPorts() {
  stopping_ = true;
  if (opener_.joinable()) opener_.join();
}

void Proxy::SetProxyConfig(const qor::Proxy::Config& config) {
  // Built, and its bad entries logged, before the lock is taken, so readers wait only for the
  // assignments. An absent list counts as an empty one.
  auto access = std::make_shared<const ClientAccess>(config.AllowedClients.value_or(std::vector<std::string>{}));
  for (const std::string& entry : access->Unreadable()) LOG_ERROR("allowed_clients entry is not a network:", entry);
  std::lock_guard lock(mu_);
  isReplayHttps_ = true;
  proxyConfig_ = config;
  access_ = std::move(access);
}

std::shared_ptr<const ClientAccess> Proxy::Access() const {
  std::lock_guard lock(mu_);
  // The shared pointer keeps these rules alive for the caller even if SetProxyConfig replaces them
  // meanwhile.
  return access_;
}

Proxy::UpstreamService Proxy::Upstream() const {
  std::lock_guard lock(mu_);
  return {proxyConfig_.ProxyUrl, proxyConfig_.ProxyServiceType};
}

bool Proxy::AdmitsClient(std::string_view ip) const { return Access()->Admits(ip); }

bool Proxy::ValidationUserByIp(std::string_view ip) {
  if (AdmitsClient(ip)) return true;
  refusals_.Refused(ip);
  return false;
}

bool Proxy::ValidationUserFlowByUserPass(std::string_view user, std::string_view password) {
  return !user.empty() && !password.empty();
}

qor::Proxy::Config Proxy::ProxyConfig() const {
  std::lock_guard lock(mu_);
  return proxyConfig_;
}

bool Proxy::IsReplayHttps() const {
  std::lock_guard lock(mu_);
  return isReplayHttps_;
}

TrafficSnapshot Proxy::PortTraffic(std::int64_t port) const { return portStats_.Snapshot(port); }

std::unordered_map<std::int64_t, TrafficSnapshot> Proxy::TrafficByProxy() const { return portStats_.ByProxy(); }

qor::Proxy::RequestLogSetting Proxy::GetRequestLogSetting() const { return portStats_.LogSetting(); }

void Proxy::SetRequestLog(const qor::Proxy::RequestLogSetting& setting) { portStats_.SetRequestLog(setting); }

RequestLogPage Proxy::ReadRequestLog(std::int64_t index, std::int64_t after, std::size_t limit) const {
  return portStats_.ReadLog(index, after, limit);
}

qor::Proxy::ConnectionHandler Proxy::TunnelingHandler(std::int64_t port) {
  return [this, port](net::Conn client, ItemConfig item) {
    client.RegisterIn(*live_);
    ConnectionTally tally = portStats_.ForConnection(item.Index, port);
    RequestLogger log(std::move(tally.log), port, client.RemoteAddress());
    return handleTunneling(std::move(client), std::move(item), std::to_string(port), std::move(tally.stats),
                           std::move(log), live_->Hold());
  };
}

Error Proxy::Listen(const std::string& ip, std::int64_t index, std::int64_t port,
                    const std::shared_ptr<const ItemConfig>& item) {
  if (stopping_) return Error("listener port is unavailable");
  const std::string address = ip + ":" + std::to_string(port);
  if (Error err = manager_.NewListeningServer(index, address, item, TunnelingHandler(port))) return err;
  portStats_.Forget({port});
  LOG_DEBUG("NewListeningServer", address);
  return {};
}

namespace {

// What every port of a proxy shares: its settings without the list of opened ports, which no
// connection reads and which would otherwise be copied into every port.
std::shared_ptr<const ItemConfig> PortSettings(const ItemConfig& item) {
  auto settings = std::make_shared<ItemConfig>(item);
  settings->OpenPorts.reset();
  return settings;
}

}  // namespace

AddProxyResult Proxy::AddProxy(std::int64_t index, ItemConfig& item) {
  auto& state = server::CoreState::Get();
  const std::shared_ptr<const ItemConfig> settings = PortSettings(item);
  std::vector<std::int64_t> failed;
  for (std::int64_t port = item.Port; port < item.Port + item.Multiply; ++port) {
    if (port == state.ApiPort()) {
      state.UsedPorts().Add(port);
      continue;
    }
    if (Listen("0.0.0.0", index, port, settings)) {
      failed.push_back(port);
    } else {
      if (!item.OpenPorts) item.OpenPorts.emplace();
      item.OpenPorts->push_back(std::to_string(port));
    }
    state.UsedPorts().Add(port);
  }
  if (failed.empty()) return {};
  return {Error(std::to_string(failed.size()) + " ports open fialed:" + logging::ToText(failed)), failed};
}

Error Proxy::ChangeProxy(const ItemConfig& item) {
  auto& state = server::CoreState::Get();
  const std::shared_ptr<const ItemConfig> settings = PortSettings(item);
  for (std::int64_t port = item.Port; port < item.Port + item.Multiply; ++port) {
    if (auto channel = manager_.Channel(port)) {
      channel->SetItemConfig(settings);
      continue;
    }
    (void)Listen("127.0.0.1", item.Index, port, settings);
    state.UsedPorts().Add(port);
  }
  return {};
}

std::vector<std::int64_t> Proxy::DeleteProxyPorts(std::int64_t index) {
  std::vector<std::int64_t> ports = manager_.StopAndDeleteProxy(index);
  portStats_.Forget(ports);
  portStats_.ForgetLog(index);
  return ports;
}

void Proxy::OpenListenerPort() {
  for (ItemConfig item : ProxyConfig().contact.Proxies) {
    if (stopping_) return;
    if (Error err = AddProxy(item.Index, item).err) LOG_ERROR(err);
  }
}

void Proxy::StartOpeningPorts() {
  opener_ = std::thread([this] { OpenListenerPort(); });
}

bool Proxy::Shutdown(std::chrono::milliseconds bound) {
  StopOpeningPorts();
  manager_.CloseAll();
  live_->EndAll();
  const bool ended = live_->WaitEmpty(bound);
  portStats_.Clear();
  return ended;
}

}  // namespace qor::CommonTcp
