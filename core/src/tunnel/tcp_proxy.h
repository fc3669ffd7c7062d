#pragma once
// The tunnelling proxy: ties the configuration to the listeners and serves every connection
// accepted on its ports.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <mutex>

#include "config/config.h"
#include "listener/manager.h"
#include "tunnel/interface.h"

namespace qor::CommonTcp {

class Proxy final : public Interface {
 public:
  AddProxyResult AddProxy(std::int64_t index, qor::Proxy::ItemConfig& item) override;
  Error ChangeProxy(const qor::Proxy::ItemConfig& item) override;
  qor::Proxy::Manager& GetProxyManager() override { return manager_; }
  void OpenListenerPort() override;
  void SetProxyConfig(const qor::Proxy::Config& config) override;

  // Serves one client connection from its first octet until the relay ends.
  asio::awaitable<void> handleTunneling(asio::ip::tcp::socket client, qor::Proxy::ItemConfig item);

  qor::Proxy::Config ProxyConfig() const;
  bool IsReplayHttps() const;

 private:
  qor::Proxy::ConnectionHandler TunnelingHandler();

  mutable std::mutex mu_;  // guards isReplayHttps_ and proxyConfig_
  bool isReplayHttps_ = false;
  qor::Proxy::Manager manager_;
  qor::Proxy::Config proxyConfig_;
};

}  // namespace qor::CommonTcp
