#pragma once
// The core's log facade: Debug, Info and Error take any number of values and write one line
//   [LEVEL][file.cpp:42]2023/11/24 10:00:00 [value value ...]
// to the daily log file (Info, Error) and to standard error: errors always, every line with debug
// output on.
// Use the LOG_* macros so the line names its caller.

#include <exception>
#include <source_location>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "logging/local_time.h"
#include "util/error.h"

namespace qor::logging {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// Level names indexed by level number: "DEBUG", "INFO", "WARN", "ERROR", "FATAL".
std::string_view LevelName(Level level);

// Builds the file writer (program's logs directory, gzip, 30 days) and stores the debug flag.
// When that directory cannot be written (a system-wide install), the per-user state directory
// $XDG_STATE_HOME (else ~/.local/state) + "/QorManager/logs" takes its place. The environment
// may choose instead: QOR_LOG_DIR names the directory, QOR_LOG_STDERR=1 writes no file and sends
// every line to standard error (for a service manager's journal).
void Setup(bool debug);
// Whether the environment asks for debug output on standard error (QOR_LOG_DEBUG=1).
bool DebugOutputAsked();
// The same with the log directory and the clock given, so tests can place files and move time.
void Setup(bool debug, std::string dir, Clock clock);

// One call = one line. `values` are already in their text form (see ToText). Before any Setup,
// lines go to standard error only. Never throws: logging must not break its caller.
void Write(Level level, const std::source_location& caller, const std::vector<std::string>& values) noexcept;

// Default text form of a logged value: texts as they are, numbers in decimal, errors by their
// text, null as <nil>, lists as their elements in brackets separated by blanks.
inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string("<nil>"); }
inline std::string ToText(std::nullptr_t) { return "<nil>"; }
inline std::string ToText(const Error& e) { return e ? e.Text() : std::string("<nil>"); }
inline std::string ToText(const std::error_code& e) { return e ? e.message() : std::string("<nil>"); }
inline std::string ToText(const std::exception& e) { return e.what(); }
inline std::string ToText(bool b) { return b ? "true" : "false"; }
// clang-format 14 runs a requires clause into the declaration after it.
// clang-format off
template <class T>
  requires std::is_integral_v<T>
std::string ToText(T v) {
  return std::to_string(v);
}
// clang-format on
// Shortest text that reads back as the same number: 1.5, 100000, 1e+06, 1.25e-05, NaN, +Inf.
std::string ToText(float v);
std::string ToText(double v);
std::string ToText(long double v);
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

#define LOG_DEBUG(...) ::qor::logging::Log(::qor::logging::Level::Debug, std::source_location::current(), __VA_ARGS__)
#define LOG_INFO(...) ::qor::logging::Log(::qor::logging::Level::Info, std::source_location::current(), __VA_ARGS__)
#define LOG_WARN(...) ::qor::logging::Log(::qor::logging::Level::Warn, std::source_location::current(), __VA_ARGS__)
#define LOG_ERROR(...) ::qor::logging::Log(::qor::logging::Level::Error, std::source_location::current(), __VA_ARGS__)
