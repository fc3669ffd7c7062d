#pragma once
// The locks the handlers share.
//
// Every handler that changes the current configuration holds the change lock from its first read
// to its last save, so changes and their saves never interleave and the file written last is the
// configuration in memory. Readers take snapshots and need no lock of their own.
// Adds also hold the add lock (taken before the change lock), which serialises them as a whole.

#include <cstdint>
#include <memory>
#include <mutex>

namespace qor::Api {

std::mutex& AddLock();
std::mutex& ConfigChangeLock();
// Held through a check of the proxy `index`, so that its checks run one at a time.
std::shared_ptr<std::mutex> CheckLock(std::int64_t index);

}  // namespace qor::Api
