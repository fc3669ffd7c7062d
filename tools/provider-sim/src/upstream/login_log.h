#pragma once
// The most recent upstream logins, accepted or refused, for the admin route: tests read back
// exactly which user name the core sent for which target. Passwords are never kept.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace provsim {

struct UpstreamLogin {
  std::uint16_t port = 0;  // the upstream port the client used
  std::string protocol;    // "http" or "socks5"
  std::string command;     // "CONNECT", "GET", ... for HTTP; "CONNECT" for SOCKS5
  std::string username;    // the decorated name as received
  std::string target;      // host:port; empty when refused before the target was known
  std::string exit_ip;     // empty when refused
  std::string result;      // "ok" or why it was refused
};

class LoginLog {
 public:
  static constexpr std::size_t kCapacity = 1000;

  void Add(UpstreamLogin login);
  // Counts a kept connection the upstream closed because it was idle.
  void IdleClosed();
  void Clear();
  // {"logins": [{"seq": 1, "port": ..., ...}, ...], "idle_closes": N}, logins oldest first.
  nlohmann::ordered_json ToJson() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_seq_ = 1;
  std::uint64_t idle_closes_ = 0;
  std::deque<std::pair<std::uint64_t, UpstreamLogin>> entries_;
};

}  // namespace provsim
