/*
 * Wraps POSIX open, write, close, stat and mkdir so that failures come back as Error values built
 * from errno. OpenFile hands out a FileHandle that owns its descriptor, with -1 marking an empty
 * one; moving from it, Close and Release leave -1 behind, which keeps a descriptor from being
 * closed twice. WriteAll borrows a handle and leaves it open.
 */
#include "logging/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace qor::logging {

std::string OsErrorText(std::string_view operation, std::string_view path, int error_number) {
  std::string text(operation);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(error_number);
  return text;
}

// A failed close goes unnoticed here; a caller who needs to know calls Close first.
FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this check a self-move would close the very descriptor it should keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

Error FileHandle::Close() {
  if (fd_ < 0) return Error(OsErrorText("close", path_, EBADF));
  const int fd = std::exchange(fd_, -1);
  // After close(2) fails the descriptor is gone all the same; it must not be closed again.
  if (::close(fd) != 0) return Error(OsErrorText("close", path_, errno));
  return {};
}

int FileHandle::Release() noexcept { return std::exchange(fd_, -1); }

Result<FileHandle> OpenFile(const std::string& path, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {{}, Error(OsErrorText("open", path, errno))};
  return {FileHandle(fd, path), {}};
}

Result<std::size_t> WriteAll(const FileHandle& file, std::string_view data) {
  if (!file) return {0, Error(OsErrorText("write", file.path(), EBADF))};
  std::size_t written = 0;
  while (written < data.size()) {
    // A write may take only part: if 60 of 100 bytes go through, the next call starts at offset 60
    // with 40 left.
    const ssize_t n = ::write(file.fd(), data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {written, Error(OsErrorText("write", file.path(), errno))};
    written += static_cast<std::size_t>(n);
  }
  return {written, {}};
}

namespace {

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

Error MakeDirs(const std::string& dir, mode_t mode) {
  struct stat status {};
  if (::stat(dir.c_str(), &status) == 0) {
    return S_ISDIR(status.st_mode) ? Error() : Error(OsErrorText("mkdir", dir, ENOTDIR));
  }
  const std::string parent = std::filesystem::path(dir).parent_path().string();
  // Ends the recursion at a bare relative name, whose parent is empty, and at the root, which is
  // its own parent.
  if (!parent.empty() && parent != dir) {
    if (Error err = MakeDirs(parent, mode)) return err;
  }
  if (::mkdir(dir.c_str(), mode) != 0) {
    // Saved because the stat in isDirectory may change errno.
    const int error_number = errno;
    if (isDirectory(dir)) return {};  // made meanwhile by someone else
    return Error(OsErrorText("mkdir", dir, error_number));
  }
  return {};
}

}  // namespace qor::logging
