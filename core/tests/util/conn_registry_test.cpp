/*
 * Each socket test registers one end of a local stream pair and watches the other, where a
 * shutdown by the registry appears as end of stream. Entries tie a socket or a plain hold to the
 * registry until released, and the second test counts them across moves and threads.
 */
#include "util/net/conn_registry.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace qor::net {
namespace {

using namespace std::chrono_literals;

// Two connected sockets; the first is the one registered, the second sees what happens to it.
struct SocketPair {
  SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
  ~SocketPair() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  // Whether the peer of the registered end reads the end of the stream now.
  bool PeerSeesEnd() const {
    char octet = 0;
    // On an open, silent pair MSG_DONTWAIT makes this return -1 instead of blocking, so only a
    // real end of stream gives 0.
    return ::recv(fds[1], &octet, 1, MSG_DONTWAIT) == 0;
  }
  int fds[2] = {-1, -1};
};

TEST(ConnRegistryTest, EndAllShutsDownEverySocketRegisteredBeforeOrAfter) {
  auto registry = ConnRegistry::Create();
  SocketPair early, late, released;
  // Entries are declared after the pairs, so they are destroyed first, while the descriptors are
  // still open.
  ConnRegistry::Entry earlyEntry = registry->Add(early.fds[0]);
  ConnRegistry::Entry releasedEntry = registry->Add(released.fds[0]);
  releasedEntry.Release();

  registry->EndAll();
  EXPECT_TRUE(early.PeerSeesEnd());
  EXPECT_FALSE(released.PeerSeesEnd()) << "a released socket is no longer the registry's";
  ConnRegistry::Entry lateEntry = registry->Add(late.fds[0]);
  EXPECT_TRUE(late.PeerSeesEnd()) << "a socket registered after EndAll ends at once";
}

TEST(ConnRegistryTest, WaitEmptyWaitsForEveryEntryWhereverItMoved) {
  auto registry = ConnRegistry::Create();
  ConnRegistry::Entry task = registry->Hold();
  ConnRegistry::Entry moved = std::move(task);
  EXPECT_FALSE(task.Registered());
  EXPECT_EQ(registry->Size(), 1u);
  // The moved entry still counts, so the 20 ms run out and the wait reports false.
  EXPECT_FALSE(registry->WaitEmpty(20ms));

  // The entry now lives in the thread's closure; its release after 50 ms falls well inside the 5 s
  // wait.
  std::thread releaser([entry = std::move(moved)]() mutable {
    std::this_thread::sleep_for(50ms);
    entry.Release();
  });
  EXPECT_TRUE(registry->WaitEmpty(5s));
  releaser.join();
  EXPECT_EQ(registry->Size(), 0u);
}

}  // namespace
}  // namespace qor::net
