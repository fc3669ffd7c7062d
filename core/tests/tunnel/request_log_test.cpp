// One proxy's request log as a ring: newest first, the oldest overwritten, updates of overwritten
// entries dropped, tailing by change number, resizing, texts cut at their bounds, and writers on
// many threads never tearing an entry.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tunnel/request_log/fixed_text.h"
#include "tunnel/request_log/request_log.h"
#include "tunnel/request_log/request_logger.h"

namespace qor::CommonTcp {
namespace {

RequestLogEntry EntryTo(const std::string& target) {
  RequestLogEntry entry;
  entry.target.Assign(target);
  return entry;
}

std::vector<std::string> Targets(const RequestLogPage& page) {
  std::vector<std::string> targets;
  for (const RequestLogEntry& entry : page.entries) targets.emplace_back(entry.target.View());
  return targets;
}

TEST(RequestLogTest, KeepsTheNewestCapacityEntriesNewestFirst) {
  RequestLog log(3);
  for (const char* target : {"a:1", "b:1", "c:1", "d:1", "e:1"}) log.Open(EntryTo(target));
  const RequestLogPage page = log.Read(0, 100);
  EXPECT_EQ(Targets(page), (std::vector<std::string>{"e:1", "d:1", "c:1"}));
  EXPECT_EQ(page.entries[0].id, 5);
  EXPECT_EQ(page.entries[2].id, 3);
  EXPECT_EQ(page.changed, 5);
  EXPECT_EQ(Targets(log.Read(0, 2)), (std::vector<std::string>{"e:1", "d:1"}));
}

TEST(RequestLogTest, AnUpdateReachesItsEntryUnlessTheSlotWasTakenSince) {
  RequestLog log(2);
  const std::int64_t first = log.Open(EntryTo("first:1"));
  const std::int64_t second = log.Open(EntryTo("second:1"));
  log.Update(second, [](RequestLogEntry& entry) { entry.up = 7; });
  log.Open(EntryTo("third:1"));  // takes the first one's slot
  log.Update(first, [](RequestLogEntry& entry) { entry.up = 99; });
  const RequestLogPage page = log.Read(0, 10);
  ASSERT_EQ(Targets(page), (std::vector<std::string>{"third:1", "second:1"}));
  EXPECT_EQ(page.entries[0].up, 0) << "the overwritten entry's update went nowhere";
  EXPECT_EQ(page.entries[1].up, 7);
  EXPECT_EQ(page.entries[1].change, 3);
}

TEST(RequestLogTest, AfterGivesOnlyWhatChangedSince) {
  RequestLog log(10);
  const std::int64_t open = log.Open(EntryTo("tunnel:1"));
  log.Open(EntryTo("other:1"));
  const std::int64_t seen = log.Read(0, 10).changed;
  EXPECT_TRUE(log.Read(seen, 10).entries.empty());
  log.Update(open, [](RequestLogEntry& entry) { entry.live = false; });
  log.Open(EntryTo("new:1"));
  const RequestLogPage page = log.Read(seen, 10);
  EXPECT_EQ(Targets(page), (std::vector<std::string>{"new:1", "tunnel:1"}));
  EXPECT_FALSE(page.entries[1].live);
}

TEST(RequestLogTest, AResizedCopyKeepsTheNewestAndTakesOverWrites) {
  auto log = std::make_shared<RequestLog>(4);
  std::vector<std::int64_t> ids;
  for (const char* target : {"a:1", "b:1", "c:1", "d:1"}) ids.push_back(log->Open(EntryTo(target)));
  const std::shared_ptr<RequestLog> smaller = log->Resized(2);
  EXPECT_EQ(Targets(smaller->Read(0, 10)), (std::vector<std::string>{"d:1", "c:1"}));
  // A connection that still holds the old log completes its entry and opens another: both show
  // in the copy, with ids that go on from the old log's.
  log->Update(ids[3], [](RequestLogEntry& entry) { entry.down = 5; });
  log->Open(EntryTo("e:1"));
  const RequestLogPage page = smaller->Read(0, 10);
  ASSERT_EQ(Targets(page), (std::vector<std::string>{"e:1", "d:1"}));
  EXPECT_EQ(page.entries[0].id, 5);
  EXPECT_EQ(page.entries[1].down, 5);
  const std::shared_ptr<RequestLog> larger = smaller->Resized(8);
  EXPECT_EQ(Targets(larger->Read(0, 10)), (std::vector<std::string>{"e:1", "d:1"}));
}

TEST(RequestLogTest, ConcurrentWritersNeverTearAnEntry) {
  constexpr int kThreads = 8;
  constexpr int kEntriesEach = 2000;
  RequestLog log(64);
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kEntriesEach; ++i) {
        RequestLogEntry entry = EntryTo("t" + std::to_string(t) + ":1");
        entry.up = t;
        const std::int64_t id = log.Open(entry);
        // The fields of one update belong together: a reader never sees down without its up.
        log.Update(id, [id, t](RequestLogEntry& e) {
          e.up = t;
          e.down = t * 1000 + id;
          e.live = false;
        });
      }
    });
  }
  for (int reads = 0; reads < 200; ++reads) {
    for (const RequestLogEntry& entry : log.Read(0, 64).entries) {
      EXPECT_EQ(entry.target.View(), "t" + std::to_string(entry.up) + ":1");
      if (!entry.live) {
        EXPECT_EQ(entry.down, entry.up * 1000 + entry.id);
      }
    }
  }
  for (std::thread& writer : writers) writer.join();
  const RequestLogPage page = log.Read(0, 100);
  ASSERT_EQ(page.entries.size(), 64u);
  std::set<std::int64_t> ids;
  for (const RequestLogEntry& entry : page.entries) ids.insert(entry.id);
  EXPECT_EQ(*ids.rbegin(), kThreads * kEntriesEach);
  EXPECT_EQ(*ids.begin(), kThreads * kEntriesEach - 63) << "exactly the newest 64, each once";
}

struct CutCase {
  std::string name;
  std::string text;
  std::string kept;
};

class FixedTextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FixedTextCut, KeepsWholeCharacters) { EXPECT_EQ(FixedText<6>(GetParam().text).View(), GetParam().kept); }

INSTANTIATE_TEST_SUITE_P(Cases, FixedTextCut,
                         ::testing::Values(CutCase{"Short", "abc", "abc"}, CutCase{"Exact", "abcdef", "abcdef"},
                                           CutCase{"Longer", "abcdefgh", "abcdef"},
                                           // "ab" then three 2-octet characters: the third does not fit
                                           CutCase{"CutInsideACharacter", "ab\xC3\xA9\xC3\xA9\xC3\xA9",
                                                   "ab\xC3\xA9\xC3\xA9"},
                                           // a 3-octet character across the bound
                                           CutCase{"CutInsideAWideCharacter", "abcde\xE4\xB8\xAD", "abcde"}),
                         [](const auto& test) { return test.param.name; });

TEST(RequestLoggerTest, EntriesShareThePortClientAndSessionAndKeepNoQuery) {
  auto log = std::make_shared<RequestLog>(4);
  RequestLogger logger(log, 10000, "127.0.0.1:53412");
  logger.SetSession("1a0a20b3");
  {
    RequestRecord record = logger.Open(LoggedProtocol::Http, "ip.sim:80", "GET", "http://ip.sim/a?token=x");
    record.Moved(40, 300);
    record.Answered(200);
    record.Ended();
    record.Failed(FailureCause::UpstreamRefused, "late");  // an ended record writes nothing more
  }
  RequestRecord tunnel = logger.Open(LoggedProtocol::Connect, "ip.sim:443");
  tunnel.Failed(FailureCause::UpstreamTimeout, "read reply from u:1 , err:i/o timeout");
  RequestRecord relaying = logger.Open(LoggedProtocol::Socks5, "ip.sim:80");
  relaying.Answered(200);
  relaying.Relaying();
  const RequestLogPage page = log->Read(0, 10);
  ASSERT_EQ(page.entries.size(), 3u);
  const RequestLogEntry& live = page.entries[0];
  EXPECT_TRUE(live.live);
  EXPECT_EQ(live.result, LoggedResult::Open);
  EXPECT_EQ(live.status, 200) << "shown while the tunnel runs";
  EXPECT_GE(live.connectMs, 0);
  const RequestLogEntry& request = page.entries[2];
  EXPECT_EQ(request.port, 10000);
  EXPECT_EQ(request.client.View(), "127.0.0.1:53412");
  EXPECT_EQ(request.session.View(), "1a0a20b3");
  EXPECT_EQ(request.method.View(), "GET");
  EXPECT_EQ(request.path.View(), "/a");
  EXPECT_EQ(request.result, LoggedResult::Ok);
  EXPECT_EQ(request.error.View(), "");
  EXPECT_EQ(request.status, 200);
  EXPECT_EQ(request.up, 40);
  EXPECT_EQ(request.down, 300);
  EXPECT_GE(request.connectMs, 0);
  EXPECT_FALSE(request.live);
  const RequestLogEntry& failed = page.entries[1];
  EXPECT_EQ(failed.protocol, LoggedProtocol::Connect);
  EXPECT_EQ(failed.path.View(), "");
  EXPECT_EQ(failed.result, LoggedResult::UpstreamTimeout);
  EXPECT_EQ(failed.error.View(), "read reply from u:1 , err:i/o timeout");
  EXPECT_EQ(failed.connectMs, -1);
  EXPECT_EQ(failed.session.View(), "1a0a20b3");
}

}  // namespace
}  // namespace qor::CommonTcp
