#pragma once
// What the lifecycle and the control API see of the tunnelling proxy.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/config.h"
#include "config/request_log_setting.h"
#include "listener/manager.h"
#include "tunnel/port_stats.h"
#include "tunnel/request_log/request_log.h"
#include "util/error.h"

namespace qor::CommonTcp {

struct AddProxyResult {
  Error err;
  std::vector<std::int64_t> failed_ports;
};

class Interface {
 public:
  virtual ~Interface() = default;
  // Opens item's ports on every interface; appends the opened ones to item.OpenPorts.
  virtual AddProxyResult AddProxy(std::int64_t index, Proxy::ItemConfig& item) = 0;
  // Applies changed settings to the item's ports; new ports of the range open on loopback.
  virtual Error ChangeProxy(const Proxy::ItemConfig& item) = 0;
  virtual Proxy::Manager& GetProxyManager() = 0;
  // Closes and forgets every port of the proxy, their stats and its request log; returns the ports.
  virtual std::vector<std::int64_t> DeleteProxyPorts(std::int64_t index) = 0;
  // Opens the ports of every proxy of the configuration.
  virtual void OpenListenerPort() = 0;
  virtual void SetProxyConfig(const Proxy::Config& config) = 0;
  // Whether a client at this address may be served (this machine or allowed_clients); no log.
  virtual bool AdmitsClient(std::string_view ip) const = 0;
  // What the tunnels of an open port have done since it opened; zeros for a port not open.
  virtual TrafficSnapshot PortTraffic(std::int64_t port) const = 0;
  // Each proxy's total by index, walking only the ports that served a connection; a proxy none
  // of whose ports did is absent (all zeros).
  virtual std::unordered_map<std::int64_t, TrafficSnapshot> TrafficByProxy() const = 0;
  // The request log's setting, one for every proxy.
  virtual Proxy::RequestLogSetting GetRequestLogSetting() const = 0;
  // Off empties every log and records nothing; another capacity keeps each log's newest entries.
  virtual void SetRequestLog(const Proxy::RequestLogSetting& setting) = 0;
  // A proxy's log (RequestLog::Read); no entries and change 0 for a proxy without one.
  virtual RequestLogPage ReadRequestLog(std::int64_t index, std::int64_t after, std::size_t limit) const = 0;
};

}  // namespace qor::CommonTcp
