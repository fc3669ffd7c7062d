#pragma once
// The log's notion of time: an injectable clock and calendar dates in the process's time zone.

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "util/error.h"

namespace qor::logging {

using TimePoint = std::chrono::system_clock::time_point;

// Returns the current time. Tests pass their own to cross midnight without waiting for it.
using Clock = std::function<TimePoint()>;

Clock SystemClock();

// `t` in the local time zone, formatted with strftime's `format`.
std::string FormatLocal(TimePoint t, const char* format);

// Local midnight starting the given day. A month outside 1-12 or a day outside the month fails
// with "month out of range" / "day out of range".
Result<TimePoint> LocalMidnight(int year, int month, int day);

}  // namespace qor::logging
