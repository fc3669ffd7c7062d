#include "config/total_ports.h"

namespace qor::Proxy {

std::int64_t TotalPorts(const std::vector<ItemConfig>& proxies) {
  std::int64_t ports = 0;
  for (const ItemConfig& item : proxies) ports += item.Multiply;
  return ports;
}

}  // namespace qor::Proxy
