#include "api/handlers/locks.h"

#include <unordered_map>

namespace qor::Api {

std::mutex& AddLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& ConfigChangeLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<std::mutex> CheckLock(std::int64_t index) {
  static std::mutex mu;
  static std::unordered_map<std::int64_t, std::weak_ptr<std::mutex>> locks;
  std::lock_guard guard(mu);
  std::shared_ptr<std::mutex> lock = locks[index].lock();
  if (!lock) {
    // A proxy's lock lives while a check holds it; forget the ones nobody holds.
    std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
    lock = std::make_shared<std::mutex>();
    locks[index] = lock;
  }
  return lock;
}

}  // namespace qor::Api
