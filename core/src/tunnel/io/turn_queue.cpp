#include "tunnel/io/turn_queue.h"

#include <asio/execution/context.hpp>
#include <asio/post.hpp>
#include <asio/query.hpp>

namespace qor::io {

asio::execution_context::id TurnQueue::id;

TurnQueue::TurnQueue(asio::execution_context& context) : asio::execution_context::service(context) {}

void TurnQueue::Wait(const asio::any_io_executor& executor, Resume resume, void* waiter) {
  asio::execution_context& context = asio::query(executor, asio::execution::context);
  asio::use_service<TurnQueue>(context).Add(executor, Waiter{resume, waiter});
}

void TurnQueue::Add(const asio::any_io_executor& executor, Waiter waiter) {
  std::lock_guard lock(mu_);
  waiting_.push_back(waiter);
  if (!scheduled_) Schedule(executor);
}

// Called with mu_ held.
void TurnQueue::Schedule(const asio::any_io_executor& executor) {
  scheduled_ = true;
  asio::post(executor, [this, executor] { RunNext(executor); });
}

// One waiter's turn; the next one queues behind the work that became ready meanwhile.
void TurnQueue::RunNext(const asio::any_io_executor& executor) {
  Waiter next{};
  {
    std::lock_guard lock(mu_);
    scheduled_ = false;
    if (waiting_.empty()) return;  // emptied by a shutdown
    next = waiting_.front();
    waiting_.pop_front();
    if (!waiting_.empty()) Schedule(executor);
  }
  next.resume(next.self);
}

// The io_context is going away with its queued work, which never runs: nor do the waiters.
void TurnQueue::shutdown() {
  std::lock_guard lock(mu_);
  waiting_.clear();
}

}  // namespace qor::io
