/*
 * Converts between system clock time points and calendar dates in the process's time zone, with
 * FormatLocal going one way and LocalMidnight the other.
 */
#include "logging/local_time.h"

#include <array>

namespace qor::logging {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table; LocalMidnight checks it first.
int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

Clock SystemClock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string FormatLocal(TimePoint t, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  // strftime returns 0 when the result does not fit in the buffer, which yields an empty string.
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

Result<TimePoint> LocalMidnight(int year, int month, int day) {
  if (month < 1 || month > 12) return {{}, Error("month out of range")};
  // mktime would accept 30 February 2023 and silently turn it into 2 March, so the range is
  // checked beforehand.
  if (day < 1 || day > daysInMonth(year, month)) return {{}, Error("day out of range")};
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;  // let the zone's rules decide daylight saving time
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) return {{}, Error("year out of range")};
  return {std::chrono::system_clock::from_time_t(seconds), {}};
}

}  // namespace qor::logging
