/*
 * Maps random 32-character ids to account names under one mutex; an entry stays until Close erases
 * it, as no expiry is applied.
 */
#include "session_store.h"

#include "crypto_text.h"

namespace provsim {

std::string SessionStore::Open(const std::string& username) {
  std::string id = RandomAlphanumeric(32);
  std::lock_guard lock(mutex_);
  sessions_[id] = username;
  return id;
}

bool SessionStore::Close(const std::string& session_id) {
  std::lock_guard lock(mutex_);
  return sessions_.erase(session_id) > 0;
}

std::optional<std::string> SessionStore::AccountOf(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  // Returns a copy, so the caller's name stays valid after the lock is released.
  return it->second;
}

}  // namespace provsim
