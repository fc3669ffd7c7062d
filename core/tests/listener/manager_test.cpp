#include "listener/manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "listener_test_support.h"

namespace qor::Proxy {
namespace {

using testing::Client;
using testing::EchoHandler;
using testing::FreePort;
using testing::SeenSessions;

std::string Address(std::int64_t port, const std::string& host = "0.0.0.0") {
  return host + ":" + std::to_string(port);
}

ItemConfig Item(std::int64_t index, std::int64_t session = 0) {
  ItemConfig item;
  item.Index = index;
  item.Session = session;
  return item;
}

TEST(ManagerTest, SecondProxyOnTheSamePortIsRefusedAndTheFirstKeepsServing) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  // An Error is true when it holds a failure, so ASSERT_FALSE means that listening succeeded.
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1, 7), EchoHandler(seen)));
  const Error err = manager.NewListeningServer(2, Address(port), Item(2), EchoHandler(seen));
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "listener port is unavailable");

  Client client(port);
  EXPECT_EQ(client.RoundTrip("ping"), "ping");
  // Session 7 belongs to the first registration; the refused one carried 0.
  EXPECT_EQ(seen.WaitFor(0), 7);
  // Index -1 asks for all indexes. The refused index 2 must leave no entry behind.
  EXPECT_EQ(manager.GetIndexPortList(-1), (std::map<std::int64_t, std::vector<std::int64_t>>{{1, {port}}}));
}

TEST(ManagerTest, BusyPortStaysRegisteredUntilItsProxyIsDeleted) {
  Manager manager;
  SeenSessions seen;
  asio::io_context io;
  // Port 0 lets the system choose a free port. This acceptor listens outside the manager, so the
  // manager has no record of the port being taken.
  auto holder = std::make_unique<asio::ip::tcp::acceptor>(io, asio::ip::tcp::endpoint(asio::ip::tcp::v4(), 0));
  const std::int64_t port = holder->local_endpoint().port();

  const Error busy = manager.NewListeningServer(1, Address(port), Item(1), EchoHandler(seen));
  ASSERT_TRUE(busy);
  // The first failure comes from the listen attempt itself. The repeat below is refused with the
  // other text because the port is now registered, although it never listened.
  EXPECT_NE(busy.Text().find("listen tcp"), std::string::npos) << busy.Text();
  EXPECT_EQ(manager.NewListeningServer(1, Address(port), Item(1), EchoHandler(seen)).Text(),
            "listener port is unavailable");
  EXPECT_EQ(manager.GetIndexPortList(1).at(1), std::vector<std::int64_t>{port});

  // The outside listener has to go before the last registration, or that would fail at the listen
  // step again. Deleting the proxy then clears the manager's own entry.
  holder.reset();
  EXPECT_EQ(manager.StopAndDeleteProxy(1), std::vector<std::int64_t>{port});
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1), EchoHandler(seen)));
  EXPECT_EQ(Client(port).RoundTrip("x"), "x");
}

TEST(ManagerTest, ListensOnIpv6Loopback) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  const Error err = manager.NewListeningServer(1, "[::1]:" + std::to_string(port), Item(1), EchoHandler(seen));
  // Only a missing IPv6 loopback address skips the test; other errors still fail it below.
  if (err && err.Text().find("Cannot assign requested address") != std::string::npos) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  ASSERT_FALSE(err) << err.Text();
  EXPECT_EQ(manager.Channel(port)->ip(), "::1");
  EXPECT_EQ(Client(port, "::1").RoundTrip("v6"), "v6");
}

TEST(ManagerTest, ChangePortRaisesTheCounterForNewConnectionsOnly) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1, 10), EchoHandler(seen)));

  Client before(port);
  EXPECT_EQ(before.RoundTrip("a"), "a");
  EXPECT_EQ(seen.WaitFor(0), 10);

  // Each call adds one to the stored session: 10 becomes 12 after two calls, and the next
  // connection is handed 12. The earlier connection received its item by value when it started.
  ASSERT_FALSE(manager.ChangePort({port}));
  ASSERT_FALSE(manager.ChangePort({port}));
  Client after(port);
  EXPECT_EQ(after.RoundTrip("b"), "b");
  EXPECT_EQ(seen.WaitFor(1), 12);
  EXPECT_EQ(before.RoundTrip("still"), "still");  // the running connection is untouched
}

TEST(ManagerTest, ChangePortReportsUnknownPortsAndStillChangesKnownOnes) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1, 0), EchoHandler(seen)));
  // Two unregistered ports surround the real one, so stopping at the first failure would leave its
  // session at 0 instead of 1.
  const Error err = manager.ChangePort({12001, port, 12005});
  ASSERT_TRUE(err);
  // The text says that changing 2 ports failed, namely 12001 and 12005, in the order they were
  // passed.
  EXPECT_EQ(err.Text(), "2个端口修改失败,具体为[12001 12005]");
  EXPECT_EQ(manager.Channel(port)->CopyItemConfig().Session, 1);
}

TEST(ManagerTest, GroupsPortsByIndexInAscendingOrder) {
  Manager manager;
  SeenSessions seen;
  // Registered ports count even when listening failed, so fixed numbers suffice here.
  const std::int64_t base = FreePort();
  // Registered as +3, +1, +2, so the ascending result cannot simply be the order of insertion.
  for (std::int64_t port : {base + 3, base + 1, base + 2}) {
    (void)manager.NewListeningServer(1, Address(port, "127.0.0.1"), Item(1), EchoHandler(seen));
  }
  (void)manager.NewListeningServer(2, Address(base + 100, "127.0.0.1"), Item(2), EchoHandler(seen));

  using PortMap = std::map<std::int64_t, std::vector<std::int64_t>>;
  EXPECT_EQ(manager.GetIndexPortList(-1), (PortMap{{1, {base + 1, base + 2, base + 3}}, {2, {base + 100}}}));
  EXPECT_EQ(manager.GetIndexPortList(2), (PortMap{{2, {base + 100}}}));
  // An unknown index is not an error: the query and the deletion both return something empty.
  EXPECT_TRUE(manager.GetIndexPortList(9).empty());
  EXPECT_TRUE(manager.StopAndDeleteProxy(9).empty());
}

TEST(ManagerTest, DeletedProxyStopsAcceptingButItsConnectionsGoOn) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  ASSERT_FALSE(manager.NewListeningServer(4, Address(port), Item(4), EchoHandler(seen)));
  Client relaying(port);
  // The echo proves that the handler is already running. A finished connect alone would not, since
  // the kernel completes it before the program accepts.
  EXPECT_EQ(relaying.RoundTrip("1"), "1");

  EXPECT_EQ(manager.StopAndDeleteProxy(4), std::vector<std::int64_t>{port});
  EXPECT_EQ(manager.Channel(port), nullptr);
  EXPECT_EQ(relaying.RoundTrip("2"), "2");
  // Nothing listens on the port any more, so the constructor's connect is refused.
  EXPECT_THROW(Client{port}, std::system_error);
}

TEST(ServerChannelTest, ClosingAPortOnPurposeIsNoAcceptError) {
  std::atomic<int> errors = 0;
  auto channel = std::make_shared<ServerChannel>(
      "127.0.0.1", 1, FreePort(), std::make_shared<const ItemConfig>(Item(1)), [&errors](const Error&) { ++errors; });
  SeenSessions seen;
  ASSERT_FALSE(channel->ListenTCP(EchoHandler(seen)));
  channel->Close();
  // The accept task holds the channel until it has ended.
  for (int i = 0; i < 200 && channel.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(channel.use_count(), 1) << "the accept task ended";
  EXPECT_EQ(errors, 0);
}

TEST(ManagerTest, AcceptedConnectionKnowsItsPeerAndSendsWithoutDelay) {
  Manager manager;
  const std::int64_t port = FreePort();
  std::promise<std::pair<std::string, bool>> seen;
  auto inspect = [&seen](net::Conn conn, ItemConfig) -> asio::awaitable<void> {
    asio::ip::tcp::no_delay noDelay;
    conn.Socket().get_option(noDelay);
    // Passes the result to the test's thread. A promise can be set only once, so this handler
    // suits a single connection.
    seen.set_value({conn.RemoteAddress(), noDelay.value()});
    co_return;
  };
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1), inspect));
  Client client(port);
  auto future = seen.get_future();
  // Bounds the wait, so a handler that never runs fails the test instead of hanging it.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const auto [remote, noDelay] = future.get();
  EXPECT_EQ(remote, "127.0.0.1:" + std::to_string(client.LocalPort()));
  EXPECT_TRUE(noDelay) << "small writes would wait for the peer's ACK";
}

TEST(ManagerTest, CrashingConnectionTaskDoesNotEndThePort) {
  Manager manager;
  const std::int64_t port = FreePort();
  // Throws on a connection whose first octet is "!", echoes otherwise and ends when the client does.
  auto fragile = [](net::Conn conn, ItemConfig) -> asio::awaitable<void> {
    asio::ip::tcp::socket& connection = conn.Socket();
    char buf[64];
    for (;;) {
      std::error_code ec;
      const std::size_t n =
          co_await connection.async_read_some(asio::buffer(buf), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      if (buf[0] == '!') throw std::runtime_error("boom");
      co_await asio::async_write(connection, asio::buffer(buf, n), asio::use_awaitable);
    }
  };
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1), fragile));
  Client crashing(port);
  EXPECT_THROW(crashing.RoundTrip("!"), std::system_error);  // its task ended and closed it
  EXPECT_EQ(Client(port).RoundTrip("ok"), "ok");
}

TEST(ManagerTest, RunningOutOfDescriptorsPausesAcceptingWithoutEndingThePort) {
  Manager manager;
  SeenSessions seen;
  const std::int64_t port = FreePort();
  ASSERT_FALSE(manager.NewListeningServer(1, Address(port), Item(1), EchoHandler(seen)));
  ASSERT_EQ(Client(port).RoundTrip("warm"), "warm");

  // With no descriptor left, a new connection cannot be accepted. The client's socket is opened
  // before the limit drops and connects after.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  asio::io_context io;
  asio::ip::tcp::socket waiting(io);
  // Takes the descriptor now; connect needs no further one in this process.
  waiting.open(asio::ip::tcp::v4());
  int highest = 0;
  // F_GETFD fails on numbers that are not open, so highest ends as the largest descriptor in use.
  for (int fd = 0; fd < 65536; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) highest = fd;
  std::vector<int> fillers;  // a free number below the limit would still be handed out
  for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
    fillers.push_back(fd);
    // open returns the lowest free number, so once it reaches highest every gap below has been
    // filled.
    if (fd >= highest) break;
  }
  rlimit tight = saved;
  // The limit is one above the largest number allowed. With highest at 20 and the last filler at
  // 21, it becomes 22, and 0 to 21 are all taken.
  tight.rlim_cur = std::max(highest, fillers.empty() ? 0 : fillers.back()) + 1;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // Succeeds although nothing can be accepted, because the kernel completes the handshake and
  // queues the connection.
  waiting.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  // Gives the accept loop time to run into the limit before it is lifted.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  for (int fd : fillers) ::close(fd);

  // A port that gave up would leave this read waiting: bound it.
  const timeval five_seconds{5, 0};
  ::setsockopt(waiting.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &five_seconds, sizeof five_seconds);
  asio::write(waiting, asio::buffer(std::string("late")));
  char reply[4] = {};
  // MSG_WAITALL waits for all four bytes; after a timeout the result is not 4 and the check fails.
  EXPECT_EQ(::recv(waiting.native_handle(), reply, sizeof reply, MSG_WAITALL), 4);
  EXPECT_EQ(std::string(reply, 4), "late");
  EXPECT_EQ(Client(port).RoundTrip("after"), "after");
}

}  // namespace
}  // namespace qor::Proxy
