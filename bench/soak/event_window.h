#pragma once
// Spans during which a failure has a known cause (a proxy being changed through the API, the
// core out of descriptors). A tunnel notes the window when it starts and asks at its end whether
// its life overlapped one. Opened and closed by one thread, asked by any.

#include <atomic>
#include <cstdint>

namespace qor::soak {

class EventWindow {
 public:
  struct Mark {
    std::uint64_t opened = 0;
    std::uint64_t closed = 0;
  };

  void Open() { opened_.fetch_add(1); }
  void Close() { closed_.fetch_add(1); }

  // Closings first: a window that closes meanwhile reads as still open, never the other way.
  Mark Now() const {
    const std::uint64_t closed = closed_.load();
    return {opened_.load(), closed};
  }
  // Whether a window was open at `start` or has opened since.
  bool OverlapsSince(const Mark& start) const { return start.opened != start.closed || opened_.load() != start.opened; }

 private:
  std::atomic<std::uint64_t> opened_{0};
  std::atomic<std::uint64_t> closed_{0};
};

}  // namespace qor::soak
