#pragma once
// The locks the handlers share.
//
// Every handler that changes the current configuration holds the change lock from its first read
// to its last save, so changes and their saves never interleave and the file written last is the
// configuration in memory. Readers take snapshots and need no lock of their own.
// Adds also hold the add lock (taken before the change lock), which serialises them as a whole.

#include <mutex>

namespace qor::Api {

std::mutex& AddLock();
std::mutex& ConfigChangeLock();

}  // namespace qor::Api
