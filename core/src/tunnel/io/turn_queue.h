#pragma once
// Relay directions that have used up a turn and wait for their next one. Together they hold one
// place in their io_context's queue of ready work, so the thread's other work (an accept, a
// handshake, a quiet tunnel's answer) waits for at most one bulk turn however many bulk tunnels
// share the thread. Waiters take their turns first come, first served.

#include <asio/any_io_executor.hpp>
#include <asio/execution_context.hpp>
#include <deque>
#include <mutex>

namespace qor::io {

class TurnQueue : public asio::execution_context::service {
 public:
  using Resume = void (*)(void* waiter);

  static asio::execution_context::id id;

  explicit TurnQueue(asio::execution_context& context);

  // Calls resume(waiter) on executor after the waiters queued before it have had their turns and
  // the work ready now has run once. The waiter must stay alive until then.
  static void Wait(const asio::any_io_executor& executor, Resume resume, void* waiter);

 private:
  struct Waiter {
    Resume resume;
    void* self;
  };

  void Add(const asio::any_io_executor& executor, Waiter waiter);
  void Schedule(const asio::any_io_executor& executor);
  void RunNext(const asio::any_io_executor& executor);
  void shutdown() override;

  std::mutex mu_;
  std::deque<Waiter> waiting_;
  bool scheduled_ = false;  // a RunNext is queued on the io_context
};

}  // namespace qor::io
