#include "api/handlers/port_allocation.h"

#include <algorithm>

namespace qor::Api {

std::optional<std::int64_t> findAvailablePortsRange(std::vector<std::int64_t> used, std::int64_t first,
                                                    std::int64_t last, std::int64_t count) {
  // A used port outside the range must neither pull the start below `first` nor let a run
  // pass `last`.
  std::erase_if(used, [&](std::int64_t port) { return port < first || port > last; });
  std::sort(used.begin(), used.end());
  used.push_back(last + 1);  // end mark
  std::int64_t start = first;
  for (const std::int64_t port : used) {
    if (port - start >= count) return start;
    start = port + 1;
  }
  return std::nullopt;
}

Result<std::vector<std::int64_t>> allocatePorts(std::int64_t first, std::int64_t last,
                                                const std::vector<std::int64_t>& used, std::int64_t count) {
  const auto start = findAvailablePortsRange(used, first, last, count);
  if (!start) return {{}, Error("not enough continuous ports available")};
  std::vector<std::int64_t> ports;
  ports.reserve(static_cast<std::size_t>(count));
  for (std::int64_t port = *start; port < *start + count; ++port) ports.push_back(port);
  return {ports, {}};
}

}  // namespace qor::Api
