#pragma once
// TimeWriter: appends log lines to <Dir>/<program>.<YYYYMMDD>.log, switches to a new file when the
// local date changes, and on a background "mill" thread gzips the older files and deletes those
// older than ReserveDay days.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "logging/file_system.h"
#include "logging/local_time.h"
#include "util/error.h"

namespace qor::logging {

class TimeWriter {
 public:
  // An empty `dir` means $TMPDIR, else /tmp. `reserve_day` 0 keeps old files for ever.
  TimeWriter(std::string dir, bool compress, int reserve_day, Clock clock = SystemClock());
  // Stops the mill thread once its current pass is done; the open file is closed.
  ~TimeWriter();
  TimeWriter(const TimeWriter&) = delete;
  TimeWriter& operator=(const TimeWriter&) = delete;

  // Writes one line with one write call, opening or rotating the file first when needed.
  Result<std::size_t> Write(std::string_view line);
  Error Close();
  Error Rotate();

  // One clean-up pass over Dir, on the caller's thread.
  Error millRunOnce();
  // Blocks until the mill thread has no request pending or in progress.
  void WaitForMill();

  // The date of a file named <prefix><YYYYMMDD><extension>, as local midnight.
  static Result<TimePoint> timeFromName(std::string_view name, std::string_view prefix, std::string_view extension);

  const std::string Dir;
  const bool Compress;
  const int ReserveDay;

 private:
  struct logInfo {
    TimePoint timestamp;
    std::string path;
    std::string name;
  };

  Error close();
  Error rotate();
  std::string filename() const;
  Error openNew();
  Error openExistingOrNew();
  void mill();
  void millRun();
  Result<std::vector<logInfo>> oldLogFiles();
  std::pair<std::string, std::string> prefixAndExt() const;

  const Clock clock_;

  std::mutex mu_;  // guards every write, rotation and close, and the two fields below
  std::string curFilename_;
  FileHandle file_;

  // The mill's request queue holds at most one request: a second one while one waits is dropped.
  std::once_flag startMill_;
  std::thread millThread_;
  std::mutex millMu_;
  std::condition_variable millChanged_;
  bool millPending_ = false;
  bool millBusy_ = false;
  bool millClosed_ = false;
};

}  // namespace qor::logging
