// Refused clients are logged once per address per minute.

#include "tunnel/refusal_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::CommonTcp {
namespace {

using namespace std::chrono_literals;

struct Attempt {
  std::string ip;
  std::chrono::milliseconds at;
  bool logged;
};

TEST(RefusalLog, OneLinePerAddressPerMinute) {
  const std::vector<Attempt> attempts{
      {"192.0.2.1", 0ms, true},      {"192.0.2.1", 1ms, false},       {"192.0.2.1", 59'999ms, false},
      {"192.0.2.2", 30'000ms, true}, {"192.0.2.1", 60'000ms, true},   {"192.0.2.2", 60'000ms, false},
      {"192.0.2.2", 90'000ms, true}, {"192.0.2.1", 100'000ms, false}, {"2001:db8::1", 100'000ms, true},
  };
  RefusalLog log("test");
  const auto start = RefusalLog::Clock::now();
  for (const Attempt& attempt : attempts) {
    EXPECT_EQ(log.Due(attempt.ip, start + attempt.at), attempt.logged) << attempt.ip << " at " << attempt.at.count();
  }
}

TEST(RefusalLog, AFloodOfNewAddressesIsBoundedAndAgesOut) {
  RefusalLog log("test");
  const auto start = RefusalLog::Clock::now();
  int logged = 0;
  for (int i = 0; i < 5000; ++i)
    logged += log.Due("198.51." + std::to_string(i / 256) + "." + std::to_string(i % 256), start);
  EXPECT_EQ(logged, 4096);
  // A minute later the old entries make room again.
  EXPECT_TRUE(log.Due("203.0.113.9", start + 61s));
  EXPECT_TRUE(log.Due("198.51.0.0", start + 61s));
}

}  // namespace
}  // namespace qor::CommonTcp
