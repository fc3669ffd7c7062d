#pragma once
// Ending the program on the user's word: the proxy core is closed first, so that no port of the
// account outlives the window, and the event loop ends once the host says the core has closed.

#include <chrono>
#include <functional>

namespace qor::app {

// How long Quit waits for the core to close its ports before it ends the program anyway.
inline constexpr std::chrono::milliseconds kCoreCloseWait{4000};

// Sends "close" to the host and calls `quit` (once) when the host answers, or after `wait`
// at the latest, or at once when no host is there.
void quitAfterCoreClosed(std::function<void()> quit,
                         std::chrono::milliseconds wait = kCoreCloseWait);

}  // namespace qor::app
