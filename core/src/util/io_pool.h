#pragma once
// The core's I/O threads: one io_context per thread. A connection lives on one context for its
// whole life, so its sockets are never used from two threads at once.

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace qor {

class IoPool {
 public:
  explicit IoPool(std::size_t threads);
  ~IoPool();
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  // The contexts in turn, to spread listening ports (and with them their connections) over the
  // threads.
  asio::io_context& Next();

  // Ends the threads once the handler each one is running returns; whatever is still queued never
  // runs. For a process about to exit: its static objects must not be destroyed under a handler.
  // Called from outside the pool, by one thread.
  void Stop();

  // The process-wide pool (one thread per core). Proxy ports and their connections run on it
  // until the process ends.
  static IoPool& Shared();

 private:
  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;
  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<WorkGuard> guards_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace qor
