#include "util/open_files.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>

namespace qor {

namespace {

std::int64_t AsCount(rlim_t value) { return value == RLIM_INFINITY ? INT64_MAX : static_cast<std::int64_t>(value); }

}  // namespace

OpenFileLimit CurrentOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  return {AsCount(limit.rlim_cur), AsCount(limit.rlim_max)};
}

OpenFileLimit RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
  }
  return CurrentOpenFileLimit();
}

std::int64_t OpenDescriptorCount() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return 0;
  std::int64_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;  // the directory being read
}

std::string NoRoomForPortsText(std::int64_t ports, std::int64_t open, std::int64_t limit) {
  return "open-file limit too low: " + std::to_string(ports) + " more ports need " +
         std::to_string(ports + kTunnelDescriptorHeadroom) + " descriptors (" +
         std::to_string(kTunnelDescriptorHeadroom) + " kept for tunnels), " + std::to_string(open) +
         " of the limit of " + std::to_string(limit) +
         " are open; raise the open-file limit (LimitNOFILE of qor-core.service, or ulimit -n before "
         "starting the core) or ask for fewer ports";
}

Error CheckRoomForPorts(std::int64_t ports, std::int64_t freed) {
  if (ports <= 0) return {};
  const std::int64_t limit = CurrentOpenFileLimit().soft;
  if (limit <= 0) return {};
  const std::int64_t open = OpenDescriptorCount();
  const std::int64_t after = std::max<std::int64_t>(0, open - freed) + ports + kTunnelDescriptorHeadroom;
  if (after <= limit) return {};
  return Error(NoRoomForPortsText(ports, open, limit));
}

}  // namespace qor
