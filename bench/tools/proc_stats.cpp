#include "proc_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qor::bench {

namespace {

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const auto close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The value in kB of a "Name:   123 kB" line.
double FieldKiB(const std::string& path, const std::string& name) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size()));
  }
  return 0;
}

}  // namespace

ProcessUsage ReadUsage(const std::vector<pid_t>& pids) {
  ProcessUsage usage;
  for (const pid_t pid : pids) {
    const std::string dir = "/proc/" + std::to_string(pid);
    usage.cpuSeconds += CpuSeconds(pid);
    usage.rssKiB += FieldKiB(dir + "/status", "VmRSS:");
    usage.pssKiB += FieldKiB(dir + "/smaps_rollup", "Pss:");
  }
  return usage;
}

DescriptorCount CountDescriptors(pid_t pid) {
  DescriptorCount count;
  std::error_code ec;
  for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string target = std::filesystem::read_symlink(entry->path(), ec).string();
    if (ec) {  // closed since the listing
      ec.clear();
      continue;
    }
    if (target.rfind("socket:", 0) == 0) {
      ++count.sockets;
    } else if (target.rfind("pipe:", 0) == 0) {
      ++count.pipes;
    } else {
      ++count.other;
    }
  }
  return count;
}

}  // namespace qor::bench
