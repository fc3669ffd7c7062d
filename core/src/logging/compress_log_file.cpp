/*
 * Streams a log file through zlib into a gzip file and deletes the original once the copy is
 * complete. The data passes through one fixed buffer, so memory use does not grow with the log.
 * Both descriptors are handed down by move, and each failure returns at once as an error value.
 * The top-level function then removes the target and puts its own context in front of the message.
 */
#include "logging/compress_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>

#include "logging/file_system.h"

namespace qor::logging {

namespace {

Error gzipError(gzFile gz, const std::string& path) {
  int code = Z_OK;
  const char* text = gzerror(gz, &code);
  if (code == Z_ERRNO) return Error(OsErrorText("write", path, errno));
  return Error("gzip " + path + ": " + (text ? text : "unknown error"));
}

// Copies `source` through a gzip compressor (default level) into `target`, closing the target.
Error gzipCopy(const FileHandle& source, FileHandle target) {
  const std::string target_path = target.path();
  gzFile gz = gzdopen(target.fd(), "wb");
  if (gz == nullptr) return Error("gzip " + target_path + ": out of memory");
  // Must follow the successful gzdopen: gzclose closes the descriptor, and a handle still owning
  // it would close it twice. After a failed gzdopen the handle still owns it and closes it.
  target.Release();  // the compressor owns the descriptor now

  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t n = ::read(source.fd(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because gzclose may overwrite errno.
      const int error_number = errno;
      gzclose(gz);
      return Error(OsErrorText("read", source.path(), error_number));
    }
    if (n == 0) break;
    if (gzwrite(gz, buffer.data(), static_cast<unsigned>(n)) != static_cast<int>(n)) {
      Error err = gzipError(gz, target_path);
      gzclose(gz);
      return err;
    }
  }
  // Closing flushes what zlib still buffers, so a full disk may show up only here. The source may
  // be removed only after this succeeds.
  const int closed = gzclose(gz);
  if (closed == Z_ERRNO) return Error(OsErrorText("close", target_path, errno));
  if (closed != Z_OK) return Error("gzip " + target_path + ": close failed");
  return {};
}

// Compresses, then closes and removes the source; the first failure ends it.
Error compressAndRemoveSource(FileHandle source, FileHandle target) {
  if (Error err = gzipCopy(source, std::move(target))) return err;
  const std::string source_path = source.path();
  if (Error err = source.Close()) return err;
  if (::unlink(source_path.c_str()) != 0) return Error(OsErrorText("remove", source_path, errno));
  return {};
}

}  // namespace

Error compressLogFile(const std::string& source, const std::string& target) {
  auto opened_source = OpenFile(source, O_RDONLY);
  if (opened_source.err) return Error("failed to open log file: " + opened_source.err.Text());

  struct stat status {};
  if (::fstat(opened_source.value.fd(), &status) != 0) {
    return Error("failed to stat log file: " + OsErrorText("stat", source, errno));
  }

  // The mask drops the file type bits: 0100640 becomes 0640.
  auto opened_target = OpenFile(target, O_WRONLY | O_CREAT | O_TRUNC, status.st_mode & 07777);
  if (opened_target.err) {
    return Error("failed to open compressed log file: " + opened_target.err.Text());
  }

  if (Error err = compressAndRemoveSource(std::move(opened_source.value), std::move(opened_target.value))) {
    ::unlink(target.c_str());
    return Error("failed to compress log file: " + err.Text());
  }
  return {};
}

}  // namespace qor::logging
