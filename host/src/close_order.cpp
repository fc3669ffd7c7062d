#include "close_order.h"

namespace qor::host {

std::uint64_t CloseOrder::closeRequested() {
  std::lock_guard lock(_mu);
  return ++_requested;
}

void CloseOrder::closeReturned(std::uint64_t ticket) {
  {
    std::lock_guard lock(_mu);
    _returnedLater.insert(ticket);
    while (_returnedLater.erase(_returnedUpTo + 1) == 1) ++_returnedUpTo;
  }
  _returnedChanged.notify_all();
}

std::uint64_t CloseOrder::lastRequested() {
  std::lock_guard lock(_mu);
  return _requested;
}

void CloseOrder::waitForClosesUpTo(std::uint64_t ticket) {
  std::unique_lock lock(_mu);
  _returnedChanged.wait(lock, [&] { return _returnedUpTo >= ticket; });
}

}  // namespace qor::host
