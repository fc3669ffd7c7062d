#include "util/net/deadline_watch.h"

#include <asio/execution/context.hpp>
#include <asio/query.hpp>

namespace qor::net {

DeadlineWatch::DeadlineWatch(asio::execution_context& context) : asio::execution_context::service(context) {
  head_.prev_ = &head_;
  head_.next_ = &head_;
}

DeadlineWatch& DeadlineWatch::Of(const asio::any_io_executor& executor) {
  return asio::use_service<DeadlineWatch>(asio::query(executor, asio::execution::context));
}

void DeadlineWatch::Set(Entry& entry, TimePoint at, const asio::any_io_executor& executor) {
  std::lock_guard lock(mutex_);
  entry.at_ = at;
  if (at == kNoDeadline) {
    if (entry.Linked()) UnlinkLocked(entry);
    return;
  }
  if (!entry.Linked()) LinkLocked(entry);
  if (ticking_ || stopped_) return;
  if (!timer_) timer_.emplace(executor);
  ArmLocked();
}

void DeadlineWatch::Unlink(Entry& first, Entry& second) noexcept {
  std::lock_guard lock(mutex_);
  if (first.Linked()) UnlinkLocked(first);
  if (second.Linked()) UnlinkLocked(second);
}

void DeadlineWatch::Transfer(Entry& from, Entry& to) noexcept {
  std::lock_guard lock(mutex_);
  to.at_ = from.at_;
  if (!from.Linked()) return;
  to.prev_ = from.prev_;
  to.next_ = from.next_;
  to.prev_->next_ = &to;
  to.next_->prev_ = &to;
  from.prev_ = nullptr;
  from.next_ = nullptr;
}

void DeadlineWatch::shutdown() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // The timer's own service came after this one and is destroyed before it: the timer must go
  // while every service still stands. The pending tick is then dropped uncalled, and the
  // connections destroyed with the context unlink themselves.
  timer_.reset();
}

void DeadlineWatch::LinkLocked(Entry& entry) {
  entry.prev_ = head_.prev_;
  entry.next_ = &head_;
  head_.prev_->next_ = &entry;
  head_.prev_ = &entry;
}

void DeadlineWatch::UnlinkLocked(Entry& entry) {
  entry.prev_->next_ = entry.next_;
  entry.next_->prev_ = entry.prev_;
  entry.prev_ = nullptr;
  entry.next_ = nullptr;
}

void DeadlineWatch::ArmLocked() {
  ticking_ = true;
  timer_->expires_after(kTickPeriod);
  timer_->async_wait([this](std::error_code ec) { Tick(ec); });
}

void DeadlineWatch::Tick(std::error_code ec) {
  std::lock_guard lock(mutex_);
  ticking_ = false;
  if (ec || stopped_) return;
  const TimePoint now = Clock::now();
  for (Entry* entry = head_.next_; entry != &head_;) {
    Entry* const next = entry->next_;
    if (entry->at_ <= now) {
      UnlinkLocked(*entry);
      // Emitted under the lock so that a connection closing on another thread cannot free the
      // entry meanwhile; the cancelled operation completes later through its executor.
      entry->cancel_.emit(asio::cancellation_type::terminal);
    }
    entry = next;
  }
  if (head_.next_ != &head_) ArmLocked();
}

}  // namespace qor::net
