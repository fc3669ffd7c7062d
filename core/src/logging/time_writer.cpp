/*
 * Appends lines to a file named after the program and the local date, and tidies older files on a
 * background thread. Each write compares today's file name with the open one; a difference closes
 * the old file, opens the new one and requests a clean-up pass. Two mutexes split the state: mu_
 * covers the open file and its name, millMu_ the three flags that steer the thread. A writer may
 * take millMu_ while holding mu_, so the thread must not hold millMu_ when it takes mu_.
 */
#include "logging/time_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "logging/compress_log_file.h"
#include "logging/log_path.h"

namespace qor::logging {

namespace {

constexpr mode_t kDirMode = 0744;
constexpr mode_t kFileMode = 0644;
constexpr std::size_t kDateDigits = 8;

// The writer's own complaints go to standard output: the log itself may be what is failing.
void printDiagnostic(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string tempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}

// A decimal number made of digits only.
std::optional<int> decimal(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The second test refuses trailing text: "12a4" stops at the 'a' and gives nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

TimeWriter::TimeWriter(std::string dir, bool compress, int reserve_day, Clock clock)
    : Dir(std::move(dir)), Compress(compress), ReserveDay(reserve_day), clock_(std::move(clock)) {}

// A pass already running is finished, but a request still pending is dropped, since the thread
// looks at millClosed_ first. The thread is joinable only if a rotation ever started it.
TimeWriter::~TimeWriter() {
  {
    std::lock_guard lock(millMu_);
    millClosed_ = true;
  }
  millChanged_.notify_all();
  if (millThread_.joinable()) millThread_.join();
}

Result<std::size_t> TimeWriter::Write(std::string_view line) {
  std::lock_guard lock(mu_);
  if (!file_) {
    if (Error err = openExistingOrNew()) {
      printDiagnostic("write fail, msg(" + err.Text() + ")\n");
      return {0, err};
    }
  }
  if (filename() != curFilename_) {
    // The date changed. A failed rotation leaves no file open, so the next line retries.
    if (Error err = rotate()) {
      printDiagnostic("write fail, msg(" + err.Text() + ")\n");
      return {0, err};
    }
  }
  return WriteAll(file_, line);
}

Error TimeWriter::Close() {
  std::lock_guard lock(mu_);
  return close();
}

Error TimeWriter::Rotate() {
  std::lock_guard lock(mu_);
  return rotate();
}

Error TimeWriter::close() {
  if (!file_) return {};
  return file_.Close();
}

// The caller holds mu_. The clean-up is requested last, when curFilename_ already names the new
// file: the pass skips that name and so picks up the file just closed.
Error TimeWriter::rotate() {
  if (Error err = close()) return err;
  if (Error err = openNew()) return err;
  mill();
  return {};
}

// Reads the clock on each call, so the result changes at local midnight. For a program
// "QorManager" the name ends in "QorManager.20231124.log"; prefixAndExt depends on the date
// standing right before the last dot.
std::string TimeWriter::filename() const {
  const std::string name = programBaseName() + "." + FormatLocal(clock_(), "%Y%m%d") + ".log";
  return (std::filesystem::path(Dir.empty() ? tempDir() : Dir) / name).string();
}

Error TimeWriter::openExistingOrNew() {
  const std::string name = filename();
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    // ENOENT also covers a missing directory, which openNew creates.
    if (errno == ENOENT) return openNew();
    return Error("error getting log file info: " + OsErrorText("stat", name, errno));
  }
  // Appending lets a program restarted on the same day continue its file.
  auto opened = OpenFile(name, O_WRONLY | O_APPEND, kFileMode);
  if (opened.err) return openNew();
  file_ = std::move(opened.value);
  curFilename_ = name;
  return {};
}

Error TimeWriter::openNew() {
  // Taken once, so the opened file and curFilename_ agree even if midnight passes in between.
  const std::string name = filename();
  if (Error err = MakeDirs(std::filesystem::path(name).parent_path().string(), kDirMode)) {
    return Error("can't make directories for new logfile: " + err.Text());
  }
  auto opened = OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
  if (opened.err) return Error("can't open new logfile: " + opened.err.Text());
  file_ = std::move(opened.value);
  curFilename_ = name;
  return {};
}

void TimeWriter::mill() {
  // The thread starts with the first rotation; opening the first file does not start it.
  std::call_once(startMill_, [this] { millThread_ = std::thread(&TimeWriter::millRun, this); });
  {
    std::lock_guard lock(millMu_);
    millPending_ = true;  // already pending: this request is folded into that one
  }
  // millRun and WaitForMill wait on the same condition variable, so waking just one waiter could
  // wake the wrong one.
  millChanged_.notify_all();
}

void TimeWriter::millRun() {
  std::unique_lock lock(millMu_);
  for (;;) {
    millChanged_.wait(lock, [this] { return millPending_ || millClosed_; });
    if (millClosed_) return;
    // Cleared before the pass, so a request arriving during it causes another pass. millBusy_
    // keeps WaitForMill blocked meanwhile.
    millPending_ = false;
    millBusy_ = true;
    // The pass takes mu_ in oldLogFiles, while a rotating writer holds mu_ and wants millMu_.
    // Keeping this lock during the pass could deadlock the two.
    lock.unlock();
    (void)millRunOnce();  // a failed pass is retried at the next rotation
    lock.lock();
    millBusy_ = false;
    millChanged_.notify_all();
  }
}

// Returns at once when no pass was ever requested, and also when the writer is being destroyed.
void TimeWriter::WaitForMill() {
  std::unique_lock lock(millMu_);
  millChanged_.wait(lock, [this] { return (!millPending_ && !millBusy_) || millClosed_; });
}

Error TimeWriter::millRunOnce() {
  if (ReserveDay == 0 && !Compress) return {};
  auto files = oldLogFiles();
  if (files.err) return files.err;

  std::vector<logInfo> remove;
  std::vector<logInfo> keep;
  if (ReserveDay > 0) {
    // File times are local midnights, so the time of day matters. With 30 days and a clock at 31
    // December 10:00, the cutoff is 1 December 10:00: the file of 1 December goes, that of 2
    // December stays.
    const TimePoint cutoff = clock_() - std::chrono::hours(24) * ReserveDay;
    for (logInfo& file : files.value) {
      (file.timestamp < cutoff ? remove : keep).push_back(std::move(file));
    }
  } else {
    keep = std::move(files.value);
  }

  // Chosen from the kept files only, so nothing is compressed just to be deleted.
  std::vector<logInfo> compress;
  if (Compress) {
    std::copy_if(keep.begin(), keep.end(), std::back_inserter(compress),
                 [](const logInfo& file) { return !file.name.ends_with(".gz"); });
  }

  // One file's failure does not stop the others; the first error is what the caller gets.
  Error first;
  for (const logInfo& file : remove) {
    std::error_code ec;
    std::filesystem::remove(file.path, ec);
    if (ec && !first) first = Error(OsErrorText("remove", file.path, ec.value()));
  }
  for (const logInfo& file : compress) {
    Error err = compressLogFile(file.path, file.path + ".gz");
    if (err && !first) first = err;
  }
  return first;
}

Result<std::vector<TimeWriter::logInfo>> TimeWriter::oldLogFiles() {
  std::error_code ec;
  std::filesystem::directory_iterator entries(Dir, ec);
  if (ec) return {{}, Error("can't read log file directory: " + OsErrorText("open", Dir, ec.value()))};

  const auto [prefix, extension] = prefixAndExt();
  std::string current;
  {
    // Held just for copying the name, so the directory scan does not block writers. The caller
    // must not hold mu_ already.
    std::lock_guard lock(mu_);
    current = baseName(curFilename_);
  }

  std::vector<logInfo> files;
  for (const auto& entry : entries) {
    if (entry.is_directory(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name == current) continue;
    // A compressed file fails this first match and passes the second, so "err1" alone does not
    // mean the file was skipped; "err2" does.
    auto timestamp = timeFromName(name, prefix, extension);
    if (timestamp.err) {
      printDiagnostic("err1(" + timestamp.err.Text() + ")\n");
      timestamp = timeFromName(name, prefix, extension + ".gz");
      if (timestamp.err) {
        printDiagnostic("err2(" + timestamp.err.Text() + ")\n");
        continue;
      }
    }
    files.push_back({timestamp.value, entry.path().string(), name});
  }
  std::sort(files.begin(), files.end(), [](const logInfo& a, const logInfo& b) { return a.timestamp > b.timestamp; });
  return {std::move(files), {}};
}

std::pair<std::string, std::string> TimeWriter::prefixAndExt() const {
  const std::string name = baseName(filename());
  const std::size_t dot = name.rfind('.');
  std::string extension = name.substr(dot);
  // In "QorManager.20231124.log" the last dot is at index 19, so the prefix is the first 11
  // characters, "QorManager.", and the extension is ".log".
  std::string prefix = name.substr(0, dot - kDateDigits);
  return {std::move(prefix), std::move(extension)};
}

Result<TimePoint> TimeWriter::timeFromName(std::string_view name, std::string_view prefix, std::string_view extension) {
  if (!name.starts_with(prefix)) return {{}, Error("mismatched prefix")};
  if (!name.ends_with(extension)) return {{}, Error("mismatched extension")};
  // The first comparison keeps the unsigned subtraction from wrapping when prefix and extension
  // overlap in a short name.
  if (name.size() < prefix.size() + extension.size() || name.size() - prefix.size() - extension.size() != kDateDigits) {
    return {{}, Error("mismatched date")};
  }
  const std::string_view date = name.substr(prefix.size(), kDateDigits);

  const std::optional<int> year = decimal(date.substr(0, 4));
  if (!year) {
    return {{}, Error("parsing year \"" + std::string(date.substr(0, 4)) + "\": invalid syntax")};
  }
  // A month or day that is not a number reads as 0, which the date check then refuses.
  const int month = decimal(date.substr(4, 2)).value_or(0);
  const int day = decimal(date.substr(6, 2)).value_or(0);

  char text[32];
  // Used only in the error message below; the result comes from LocalMidnight.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", *year, month, day);
  auto midnight = LocalMidnight(*year, month, day);
  if (midnight.err) {
    return {{}, Error("parsing time \"" + std::string(text) + "\": " + midnight.err.Text())};
  }
  return midnight;
}

}  // namespace qor::logging
