#include "api/handlers/locks.h"

namespace qor::Api {

std::mutex& AddLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& ConfigChangeLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace qor::Api
