#pragma once
// Helpers for the logging tests: a clock the test moves by hand, and readers for plain and gzip
// files.

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "logging/local_time.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace qor::logging::test {

using test_support::ReadFile;
using test_support::TempDir;

// A clock standing still at whatever time the test sets; safe to read from any thread, and the
// Clock it hands out stays valid after the FakeClock itself is gone.
class FakeClock {
 public:
  explicit FakeClock(TimePoint start);
  void Set(TimePoint time);
  Clock clock() const;

 private:
  std::shared_ptr<std::atomic<TimePoint::rep>> now_;
};

// A moment in the process's local time zone.
TimePoint LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// "<program>.<date>.log", the writer's daily file name.
std::string LogName(const std::string& date);

std::string ReadGzip(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::set<std::string> FileNames(const std::filesystem::path& dir);

}  // namespace qor::logging::test
