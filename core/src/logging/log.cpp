// The log facade: one lock orders every line; Info and Error lines go to the daily file, errors
// also to standard error (every line with debug output on), Debug lines only to standard error
// with debug output on.
#include "logging/log.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "logging/line_format.h"
#include "logging/log_path.h"
#include "logging/time_writer.h"

namespace qor::logging {

namespace {

constexpr bool kCompressOldFiles = true;
constexpr int kReserveDays = 30;

struct Facade {
  std::mutex mu;  // taken before the writer's own lock
  bool debug = false;
  Clock clock = SystemClock();
  std::unique_ptr<TimeWriter> writer;  // none before the first Setup
};

// Never destroyed: threads that log while the process exits must not meet a dead facade, and the
// writer's clean-up thread must not hold the exit up.
Facade& facade() {
  static Facade* const instance = new Facade();
  return *instance;
}

void writeStandardError(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

}  // namespace

std::string_view LevelName(Level level) {
  static constexpr std::array<std::string_view, 5> kNames = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
  const auto index = static_cast<std::size_t>(level);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

void Setup(bool debug) {
  if (const char* only = std::getenv("QOR_LOG_STDERR"); only != nullptr && std::string_view(only) == "1") {
    Facade& state = facade();
    std::unique_ptr<TimeWriter> previous;
    std::lock_guard lock(state.mu);
    state.debug = debug;
    state.clock = SystemClock();
    previous = std::move(state.writer);  // no file: every line goes to standard error
    return;
  }
  const char* dir = std::getenv("QOR_LOG_DIR");
  Setup(debug, dir != nullptr && *dir != '\0' ? std::string(dir) : chooseLogDir(getLogFilePath()), SystemClock());
}

bool DebugOutputAsked() {
  const char* asked = std::getenv("QOR_LOG_DEBUG");
  return asked != nullptr && std::string_view(asked) == "1";
}

void Setup(bool debug, std::string dir, Clock clock) {
  auto writer = std::make_unique<TimeWriter>(std::move(dir), kCompressOldFiles, kReserveDays, clock);
  Facade& state = facade();
  std::unique_ptr<TimeWriter> previous;
  {
    std::lock_guard lock(state.mu);
    state.debug = debug;
    state.clock = std::move(clock);
    previous = std::exchange(state.writer, std::move(writer));
  }
  // `previous` closes its file and stops its clean-up thread here, outside the facade's lock.
}

void Write(Level level, const std::source_location& caller, const std::vector<std::string>& values) noexcept {
  try {
    Facade& state = facade();
    std::lock_guard lock(state.mu);
    const std::string line = formatLine(level, caller, state.clock(), values);
    if (level == Level::Debug) {
      if (state.debug) writeStandardError(line);
      return;
    }
    // Warnings and errors always reach standard error, where a service manager collects them.
    if (state.debug || level >= Level::Warn || !state.writer) writeStandardError(line);
    if (state.writer) (void)state.writer->Write(line);  // the writer reports its own failures
  } catch (...) {
    // A line that cannot even be formatted (out of memory) is dropped; the caller goes on.
  }
}

}  // namespace qor::logging
