#pragma once
// Logs refused clients once per address per minute, so a client that keeps trying (or a scan)
// cannot flood the log, while every refused address still shows up.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qor::CommonTcp {

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{60};

  // `place` names what refused ("proxy port", "control API") in the line.
  explicit RefusalLog(std::string place) : place_(std::move(place)) {}

  // Writes "<place> refused client <ip>" as a warning unless that address was logged here
  // within the last minute. Past kPruneAt new addresses in one minute, further ones go unlogged.
  void Refused(std::string_view ip);
  // Whether a refusal of ip at `now` is due for a line; records it when it is.
  bool Due(std::string_view ip, Clock::time_point now);

 private:
  // Addresses kept before old ones are dropped; bounds the memory a scan of many addresses takes.
  static constexpr std::size_t kPruneAt = 4096;

  const std::string place_;
  std::mutex mu_;
  std::unordered_map<std::string, Clock::time_point> last_logged_;
};

}  // namespace qor::CommonTcp
