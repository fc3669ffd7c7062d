#pragma once
// The few POSIX file operations the log writer needs, with errors as values whose text names the
// operation, the path and the cause ("mkdir /var/log/x: Permission denied").

#include <sys/types.h>

#include <string>
#include <string_view>

#include "util/error.h"

namespace qor::logging {

// "<operation> <path>: <cause>".
std::string OsErrorText(std::string_view operation, std::string_view path, int error_number);

// An open file descriptor, closed when the handle goes away.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  explicit operator bool() const noexcept { return fd_ >= 0; }
  int fd() const noexcept { return fd_; }
  const std::string& path() const noexcept { return path_; }

  // Closes now, reporting a failure; the handle is empty afterwards either way.
  Error Close();
  // Gives up ownership of the descriptor.
  int Release() noexcept;

 private:
  int fd_ = -1;
  std::string path_;
};

// open(2) with close-on-exec; `mode` applies when O_CREAT makes the file.
Result<FileHandle> OpenFile(const std::string& path, int flags, mode_t mode = 0);

// Writes all of `data` with as few write(2) calls as the system allows (one, for a log line).
Result<std::size_t> WriteAll(const FileHandle& file, std::string_view data);

// Creates `dir` and any missing parents with `mode`; an existing directory is fine.
Error MakeDirs(const std::string& dir, mode_t mode);

}  // namespace qor::logging
