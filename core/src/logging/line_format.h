#pragma once
// One log line: "[LEVEL][file.cpp:42]2023/11/24 10:00:00 [value value ...]\n".

#include <source_location>
#include <string>
#include <vector>

#include "logging/local_time.h"
#include "logging/log.h"

namespace qor::logging {

// "[LEVEL][<base name of the caller's file>:<line>]", or "[LEVEL]" when the caller is unknown.
std::string linePrefix(Level level, const std::source_location& caller);

// Prefix, local date and time, a blank, the values as one list ("[v1 v2 ...]") and a line feed.
std::string formatLine(Level level, const std::source_location& caller, TimePoint time,
                       const std::vector<std::string>& values);

}  // namespace qor::logging
