/*
 * Replaces a file by way of a uniquely named sibling, and sweeps up siblings left by an
 * interrupted run. Both halves rely on the same suffix and six-character tail, so the name pattern
 * must change in both together.
 */
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qor {

namespace {

constexpr char kTempSuffix[] = ".tmp-";

// Reads errno, so call it before another system call can overwrite the cause.
Error SystemError(const std::string& what, const std::string& path) {
  return Error(what + " " + path + ": " + std::strerror(errno));
}

Error WriteAll(int fd, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path);
    }
    // A write may take only part: 4096 of 10000 octets leaves 5904 for the next round.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Error WriteFileAtomically(const std::string& path, std::string_view content) {
  std::string temp_name = path + kTempSuffix + "XXXXXX";
  std::vector<char> temp(temp_name.begin(), temp_name.end());
  temp.push_back('\0');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return SystemError("open", path);
  temp_name = temp.data();

  Error err = WriteAll(fd, content, temp_name);
  // Synced before the rename, or a crash could leave the final name on incomplete content.
  if (!err && ::fsync(fd) != 0) err = SystemError("sync", temp_name);
  // Closed even after a failure, to release the descriptor; the first error is the one kept.
  if (::close(fd) != 0 && !err) err = SystemError("close", temp_name);
  if (!err && ::rename(temp_name.c_str(), path.c_str()) != 0) err = SystemError("rename", path);
  if (err) {
    ::unlink(temp_name.c_str());
    return err;
  }
  // Make the rename itself durable.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// A temporary still being written matches too, so run this only while no write to the path is
// under way.
void RemoveLeftoverTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string prefix = fs::path(path).filename().string() + std::string(kTempSuffix);
  std::error_code ec;
  for (fs::directory_iterator entry(DirectoryOf(path), ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    // mkostemp's six characters after the prefix
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(entry->path(), ignored);
    }
  }
}

}  // namespace qor
