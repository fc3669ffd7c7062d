#include "log_test_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "logging/log_path.h"

namespace qor::logging::test {

namespace {

// Every logging test runs eight hours east of UTC, so a date taken in UTC instead of local time
// shows up as a wrong file name or line. A POSIX zone string needs no zone database.
class LocalZoneEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "CST-8", 1);
    tzset();
  }
};

const auto* const kLocalZone = ::testing::AddGlobalTestEnvironment(new LocalZoneEnvironment);

}  // namespace

FakeClock::FakeClock(TimePoint start)
    : now_(std::make_shared<std::atomic<TimePoint::rep>>(start.time_since_epoch().count())) {}

void FakeClock::Set(TimePoint time) { now_->store(time.time_since_epoch().count()); }

Clock FakeClock::clock() const {
  return [now = now_] { return TimePoint(TimePoint::duration(now->load())); };
}

TimePoint LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string LogName(const std::string& date) { return programBaseName() + "." + date + ".log"; }

std::string ReadGzip(const std::string& path) {
  // zlib would read a plain file through unchanged; an archive must really be gzip.
  if (!ReadFile(path).starts_with("\x1f\x8b")) return "<not gzip: " + path + ">";
  gzFile gz = gzopen(path.c_str(), "rb");
  if (gz == nullptr) return "<cannot open " + path + ">";
  std::string content;
  char buffer[4096];
  int n = 0;
  while ((n = gzread(gz, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
  gzclose(gz);
  return content;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> FileNames(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace qor::logging::test
