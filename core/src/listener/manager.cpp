#include "listener/manager.h"

#include <algorithm>
#include <charconv>

#include "logging/log.h"
#include "util/net_address.h"

namespace qor::Proxy {

namespace {

// Accepts only text that is a number from end to end: "8080" gives 8080, while "80a" and "" give
// 0.
std::int64_t PortNumber(std::string_view text) {
  std::int64_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && end == text.data() + text.size() ? port : 0;
}

void LogAcceptError(const Error& err) { LOG_ERROR("accept error , ERR:%s", err); }

}  // namespace

Error Manager::NewListeningServer(std::int64_t index, std::string_view address, const ItemConfig& item,
                                  ConnectionHandler handler) {
  return NewListeningServer(index, address, std::make_shared<const ItemConfig>(item), std::move(handler));
}

Error Manager::NewListeningServer(std::int64_t index, std::string_view address, std::shared_ptr<const ItemConfig> item,
                                  ConnectionHandler handler) {
  Result<HostPort> split = SplitHostPort(address);
  const std::int64_t port = split.err ? 0 : PortNumber(split.value.port);
  auto fresh = std::make_shared<ServerChannel>(split.value.host, index, port, std::move(item), LogAcceptError);

  std::shared_ptr<ServerChannel> channel;
  {
    std::lock_guard lock(mu_);
    if (closed_) return Error("listener port is unavailable");
    auto [it, inserted] = ServerChannels.try_emplace(port, fresh);
    channel = it->second;
    if (!inserted && !channel->IsClosed()) return Error("listener port is unavailable");
  }
  if (split.err) return split.err;
  return channel->ListenTCP(std::move(handler));
}

Error Manager::ChangePort(const std::vector<std::int64_t>& ports) {
  std::vector<std::int64_t> missing;
  for (const std::int64_t port : ports) {
    if (auto channel = Channel(port)) {
      // Registered ports are raised even when others are missing; the error then lists just the
      // missing ones.
      channel->IncrementSession();
    } else {
      missing.push_back(port);
    }
  }
  if (missing.empty()) return {};
  return Error(std::to_string(missing.size()) + "个端口修改失败,具体为" + logging::ToText(missing));
}

std::map<std::int64_t, std::vector<std::int64_t>> Manager::GetIndexPortList(std::int64_t index) const {
  std::map<std::int64_t, std::vector<std::int64_t>> ports;
  {
    std::lock_guard lock(mu_);
    for (const auto& [port, channel] : ServerChannels) {
      if (index == -1 || channel->index() == index) ports[channel->index()].push_back(port);
    }
  }
  // The channel map is unordered, so ports were collected in no set order.
  for (auto& [owner, list] : ports) std::sort(list.begin(), list.end());
  return ports;
}

std::vector<std::int64_t> Manager::StopAndDeleteProxy(std::int64_t index) {
  std::vector<std::shared_ptr<ServerChannel>> removed;
  {
    std::lock_guard lock(mu_);
    for (auto it = ServerChannels.begin(); it != ServerChannels.end();) {
      if (it->second->index() == index) {
        removed.push_back(it->second);
        it = ServerChannels.erase(it);
      } else {
        ++it;
      }
    }
  }
  ServerChannel::CloseTogether(removed, false);
  std::vector<std::int64_t> ports;
  for (const auto& channel : removed) ports.push_back(channel->port());
  return ports;
}

void Manager::CloseAll() {
  std::vector<std::shared_ptr<ServerChannel>> removed;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    for (auto& [port, channel] : ServerChannels) removed.push_back(std::move(channel));
    ServerChannels.clear();
  }
  ServerChannel::CloseTogether(removed, true);
}

std::size_t Manager::PortCount() const {
  std::lock_guard lock(mu_);
  return ServerChannels.size();
}

std::shared_ptr<ServerChannel> Manager::Channel(std::int64_t port) const {
  std::lock_guard lock(mu_);
  const auto it = ServerChannels.find(port);
  return it == ServerChannels.end() ? nullptr : it->second;
}

}  // namespace qor::Proxy
