#include "api/handlers/proxy_ports.h"

#include <memory>
#include <stdexcept>

#include "api/handlers/current_proxies.h"
#include "api/handlers/port_allocation.h"
#include "api/http_server.h"
#include "config/core_state.h"

namespace qor::Api {

std::shared_ptr<CommonTcp::Interface> ServingProxy() {
  std::shared_ptr<CommonTcp::Interface> proxy = CurrentProxy();
  if (!proxy) throw std::logic_error("the control API serves no proxy");
  return proxy;
}

std::vector<std::int64_t> StopProxyPorts(CommonTcp::Interface& proxy, std::int64_t index) {
  std::vector<std::int64_t> ports = proxy.DeleteProxyPorts(index);
  server::CoreState::Get().UsedPorts().Remove(ports);
  return ports;
}

Result<std::vector<std::int64_t>> DeleteProxyByIndex(CommonTcp::Interface& proxy, std::int64_t index) {
  std::vector<std::int64_t> ports = StopProxyPorts(proxy, index);
  // The ports are already closed here, so an unknown index still frees them but skips the save.
  if (!RemoveProxy(index)) return {ports, Error("index not exist")};
  return {ports, SaveCurrentConfig()};
}

Error tryAddProxyPort(CommonTcp::Interface& proxy, Proxy::ItemConfig& item) {
  for (;;) {
    if (item.Port > kLastAutoPort) return Error("full of ports");
    const CommonTcp::AddProxyResult opened = proxy.AddProxy(item.Index, item);
    StoreProxy(item);
    if (!opened.err) return SaveCurrentConfig();
    if (opened.failed_ports.empty()) return opened.err;
    // Ports open in ascending order, so the last failure is the highest busy port.
    item.Port = opened.failed_ports.back() + 1;
    item.OpenPorts.reset();
    // The file never held this try, so it is not written again: past a long run of another
    // program's ports, one write per try made an add take many seconds.
    StopProxyPorts(proxy, item.Index);
    RemoveProxy(item.Index);
  }
}

}  // namespace qor::Api
