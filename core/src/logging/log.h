#pragma once
// The core's log facade: Debug, Info and Error take any number of values and write one line
//   [LEVEL][file.cpp:42]2023/11/24 10:00:00 [value value ...]
// to the daily log file (Info, Error) and, with debug output on, to standard error.
// Use the LOG_* macros so the line names its caller.

#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/error.h"

namespace qor::logging {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// Level names indexed by level number: "DEBUG", "INFO", "WARN", "ERROR", "FATAL".
std::string_view LevelName(Level level);

// Builds the file writer (program's logs directory, gzip, 30 days) and stores the debug flag.
void Setup(bool debug);

// One call = one line. `values` are already in their text form (see ToText).
void Write(Level level, const std::source_location& caller, const std::vector<std::string>& values);

// Default text form of a logged value: texts as they are, numbers in decimal, errors by their
// text, null as <nil>, lists as their elements in brackets separated by blanks.
inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string("<nil>"); }
inline std::string ToText(std::nullptr_t) { return "<nil>"; }
inline std::string ToText(const Error& e) { return e ? e.Text() : std::string("<nil>"); }
inline std::string ToText(bool b) { return b ? "true" : "false"; }
template <class T>
  requires std::is_arithmetic_v<T>
std::string ToText(T v) {
  return std::to_string(v);
}
template <class T>
std::string ToText(const std::vector<T>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ' ';
    out += ToText(list[i]);
  }
  return out + "]";
}

template <class... Values>
void Log(Level level, const std::source_location& caller, const Values&... values) {
  Write(level, caller, std::vector<std::string>{ToText(values)...});
}

}  // namespace qor::logging

#define LOG_DEBUG(...) \
  ::qor::logging::Log(::qor::logging::Level::Debug, std::source_location::current(), __VA_ARGS__)
#define LOG_INFO(...) \
  ::qor::logging::Log(::qor::logging::Level::Info, std::source_location::current(), __VA_ARGS__)
#define LOG_ERROR(...) \
  ::qor::logging::Log(::qor::logging::Level::Error, std::source_location::current(), __VA_ARGS__)
