/*
 * Checks that stopping a pool lets the handler in progress finish and that handlers posted
 * afterwards do not run.
 */
#include "util/io_pool.h"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;

TEST(IoPoolTest, StopWaitsForTheRunningHandlerAndRunsNothingQueuedAfter) {
  IoPool pool(2);
  std::promise<void> started;
  std::atomic<bool> finished{false};
  asio::post(pool.Next(), [&] {
    started.set_value();
    std::this_thread::sleep_for(100ms);
    finished = true;
  });
  // Without this wait, Stop could come before the handler began and finished could stay false.
  started.get_future().wait();

  pool.Stop();
  EXPECT_TRUE(finished) << "Stop returned while a handler was still running";

  std::atomic<int> late{0};
  for (int i = 0; i < 2; ++i) asio::post(pool.Next(), [&] { ++late; });
  // Gives a late handler time to show itself before the count is read.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(late, 0);
  pool.Stop();  // a second Stop, and the destructor's, find the threads gone
}

}  // namespace
}  // namespace qor
