#pragma once
// The listening proxy ports, keyed by port.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/config.h"
#include "listener/connection_handler.h"
#include "listener/server_channel.h"
#include "util/error.h"

namespace qor::Proxy {

class Manager {
 public:
  // Registers the port (one atomic load-or-store) and listens on `address` ("host:port").
  // A registered open port answers "listener port is unavailable".
  // `item` may be shared by every port of a proxy: the port reads it, never changes it.
  Error NewListeningServer(std::int64_t index, std::string_view address, std::shared_ptr<const ItemConfig> item,
                           ConnectionHandler handler);
  Error NewListeningServer(std::int64_t index, std::string_view address, const ItemConfig& item,
                           ConnectionHandler handler);

  // How many ports are registered (listening or not).
  std::size_t PortCount() const;

  // Raises the session counter of each registered port; unregistered ones are reported together.
  Error ChangePort(const std::vector<std::int64_t>& ports);

  // Ports by proxy index, ascending; index -1 takes every proxy.
  std::map<std::int64_t, std::vector<std::int64_t>> GetIndexPortList(std::int64_t index) const;

  // Closes and forgets every port of the proxy; returns them.
  std::vector<std::int64_t> StopAndDeleteProxy(std::int64_t index);

  // Closes and forgets every port, for good: a port asked for afterwards, or still being opened,
  // is "listener port is unavailable". Returns when the ports are free.
  void CloseAll();

  // The channel of a registered port, or null.
  std::shared_ptr<ServerChannel> Channel(std::int64_t port) const;

 private:
  mutable std::mutex mu_;  // guards the map only; channels guard themselves
  std::unordered_map<std::int64_t, std::shared_ptr<ServerChannel>> ServerChannels;
  bool closed_ = false;
};

}  // namespace qor::Proxy
