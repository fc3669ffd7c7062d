/*
 * Builds the text of one log line from its level, caller, time and values, without writing it
 * anywhere.
 */
#include "logging/line_format.h"

#include <string_view>

namespace qor::logging {

std::string linePrefix(Level level, const std::source_location& caller) {
  std::string prefix = "[";
  prefix += LevelName(level);
  prefix += ']';
  const std::string_view file = caller.file_name();
  if (file.empty() || caller.line() == 0) return prefix;
  // "src/net/peer.cpp" gives "peer.cpp"; a name without a slash is used whole.
  const std::size_t slash = file.find_last_of('/');
  prefix += '[';
  prefix += slash == std::string_view::npos ? file : file.substr(slash + 1);
  prefix += ':';
  prefix += std::to_string(caller.line());
  prefix += ']';
  return prefix;
}

std::string formatLine(Level level, const std::source_location& caller, TimePoint time,
                       const std::vector<std::string>& values) {
  // No blank separates prefix and date: "[INFO][peer.cpp:42]2023/11/24 10:00:00 [a b]".
  return linePrefix(level, caller) + FormatLocal(time, "%Y/%m/%d %H:%M:%S") + " " + ToText(values) + "\n";
}

}  // namespace qor::logging
