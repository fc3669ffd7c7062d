#pragma once
// Keeps "close" and a later "start" in the order the App sent them. Each runs on a thread of its
// own; without this a Start asked for after a Close could reach the core first, and the Close
// still on its way would then stop the new account's run.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace qor::host {

class CloseOrder {
 public:
  // When "close" arrives (UI thread): the close's place in line.
  std::uint64_t closeRequested();
  // On the close's thread, once the core's Close has returned.
  void closeReturned(std::uint64_t ticket);
  // When "start" arrives (UI thread): the last close the start has to wait for.
  std::uint64_t lastRequested();
  // On the start's thread: blocks until every close up to `ticket` has returned.
  void waitForClosesUpTo(std::uint64_t ticket);

 private:
  std::mutex _mu;
  std::condition_variable _returnedChanged;
  std::uint64_t _requested = 0;
  std::uint64_t _returnedUpTo = 0;         // every close up to this one has returned
  std::set<std::uint64_t> _returnedLater;  // returned before an earlier one
};

}  // namespace qor::host
