// Bulk turns hold one place in the thread's queue of ready work, however many are waiting.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <string>

#include "tunnel/io/turn_queue.h"

namespace qor::io {
namespace {

struct Waiter {
  std::string name;
  std::string* log;
  asio::io_context* io;
  int waitsAgain = 0;  // turns it asks for after this one

  static void TakeTurn(void* self) {
    auto* waiter = static_cast<Waiter*>(self);
    *waiter->log += waiter->name;
    if (waiter->waitsAgain-- > 0) TurnQueue::Wait(waiter->io->get_executor(), &Waiter::TakeTurn, waiter);
  }
};

TEST(TurnQueue, OtherWorkRunsAfterAtMostOneTurnAndWaitersGoInTurn) {
  asio::io_context io;
  std::string log;
  Waiter a{"A", &log, &io, 1}, b{"B", &log, &io}, c{"C", &log, &io};
  for (Waiter* waiter : {&a, &b, &c}) TurnQueue::Wait(io.get_executor(), &Waiter::TakeTurn, waiter);
  asio::post(io, [&] { log += "x"; });
  asio::post(io, [&] { log += "y"; });
  io.run();

  // A's turn, the two handlers that were ready, then B and C; A's second turn comes after theirs.
  EXPECT_EQ(log, "AxyBCA");
}

// Each io_context has its own queue: turns waiting on one never run on another's thread.
TEST(TurnQueue, EachIoContextKeepsItsOwnWaiters) {
  asio::io_context first, second;
  std::string firstLog, secondLog;
  Waiter a{"A", &firstLog, &first}, b{"B", &secondLog, &second};
  TurnQueue::Wait(first.get_executor(), &Waiter::TakeTurn, &a);
  TurnQueue::Wait(second.get_executor(), &Waiter::TakeTurn, &b);
  second.run();
  EXPECT_EQ(firstLog, "");
  EXPECT_EQ(secondLog, "B");
  first.run();
  EXPECT_EQ(firstLog, "A");
}

}  // namespace
}  // namespace qor::io
