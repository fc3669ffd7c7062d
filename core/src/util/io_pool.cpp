/*
 * Runs one thread per io_context and hands the contexts out in rotation.
 */
#include "util/io_pool.h"

#include <algorithm>

namespace qor {

IoPool::IoPool(std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  for (std::size_t i = 0; i < threads; ++i) {
    contexts_.push_back(std::make_unique<asio::io_context>(1));
    // Without a guard, run() would return at once on a context that has no work yet.
    guards_.push_back(asio::make_work_guard(*contexts_.back()));
  }
  for (auto& context : contexts_) threads_.emplace_back([ctx = context.get()] { ctx->run(); });
}

IoPool::~IoPool() { Stop(); }

void IoPool::Stop() {
  // Every context is stopped before the first join, so the threads wind down together.
  for (auto& context : contexts_) context->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

asio::io_context& IoPool::Next() {
  return *contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

IoPool& IoPool::Shared() {
  // Never destroyed: connections may still run while the process exits.
  static IoPool* pool = new IoPool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

}  // namespace qor
