#pragma once
// Deadlines for every connection of one execution context, kept by one ticking timer.
//
// A connection direction with a deadline set is linked into its context's watch. While anything
// is linked, the watch's timer ticks every kTickPeriod and cancels (terminal) the waiting
// operation of each direction whose deadline has passed, unlinking it; with nothing linked the
// timer stops. Setting, moving or clearing a deadline is a link or unlink under a short lock and
// costs no system call while the timer ticks, which is what a timer per connection could not
// offer. The price: a deadline ends a waiting operation up to one period late. Operations that
// start after their deadline has passed must check it themselves (Entry::Passed).

#include <asio/any_io_executor.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/execution_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>

namespace qor::net {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
inline constexpr TimePoint kNoDeadline{};

class DeadlineWatch final : public asio::execution_context::service {
 public:
  static constexpr std::chrono::milliseconds kTickPeriod{25};

  // One direction of one connection: its deadline and the signal that ends its waiting operation.
  // Owned by the connection; linked into the watch while its deadline is set and not yet acted on.
  class Entry {
   public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    bool Passed() const { return at_ != kNoDeadline && Clock::now() >= at_; }
    asio::cancellation_slot Slot() { return cancel_.slot(); }

   private:
    friend class DeadlineWatch;
    bool Linked() const { return next_ != nullptr; }

    TimePoint at_ = kNoDeadline;
    asio::cancellation_signal cancel_;
    Entry* prev_ = nullptr;
    Entry* next_ = nullptr;
  };

  static inline asio::execution_context::id id;

  explicit DeadlineWatch(asio::execution_context& context);

  // The watch of the context that runs executor's work.
  static DeadlineWatch& Of(const asio::any_io_executor& executor);

  // Sets (kNoDeadline: clears) entry's deadline. The timer, made on first use, runs on executor.
  void Set(Entry& entry, TimePoint at, const asio::any_io_executor& executor);
  // Forgets entries about to go away; their deadlines stay readable through Passed.
  void Unlink(Entry& first, Entry& second) noexcept;
  // Hands from's deadline and place in the list over to to, which must be unlinked.
  void Transfer(Entry& from, Entry& to) noexcept;

 private:
  void shutdown() override;

  void LinkLocked(Entry& entry);
  void UnlinkLocked(Entry& entry);
  void ArmLocked();
  void Tick(std::error_code ec);

  std::mutex mutex_;
  Entry head_;  // sentinel of the circular list of linked entries
  std::optional<asio::steady_timer> timer_;
  bool ticking_ = false;
  bool stopped_ = false;
};

}  // namespace qor::net
