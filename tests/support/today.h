#pragma once
// Today's date as the daily log files name it: "20261218" in local time.

#include <ctime>
#include <string>

namespace qor::test_support {

inline std::string TodayDigits() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

}  // namespace qor::test_support
