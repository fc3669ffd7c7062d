#pragma once
// Signed-in sessions of the account service: session id -> account name. Thread-safe, since
// the HTTP server answers on several threads.

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace provsim {

class SessionStore {
 public:
  // A fresh random session id bound to the account.
  std::string Open(const std::string& username);
  // False when no such session is open.
  bool Close(const std::string& session_id);
  std::optional<std::string> AccountOf(const std::string& session_id) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> sessions_;
};

}  // namespace provsim
