#include "secret/api_secret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qor::secret {

namespace {

constexpr std::size_t kSecretOctets = 32;
constexpr std::size_t kSecretDigits = 2 * kSecretOctets;

std::string SystemError(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool IsSecretText(const std::string& text) {
  return text.size() == kSecretDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

ApiSecret RandomSecret() {
  std::array<unsigned char, kSecretOctets> octets{};
  std::size_t filled = 0;
  while (filled < octets.size()) {
    const ssize_t n = ::getrandom(octets.data() + filled, octets.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{}, std::string("getrandom: ") + std::strerror(errno)};
    }
    filled += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (const unsigned char octet : octets) {
    text += hex[octet >> 4];
    text += hex[octet & 15];
  }
  return {text, {}};
}

struct StoredText {
  bool exists = false;
  std::string text;  // the first line
};

// The file's first line, with the owner-only mode put back if someone widened it.
StoredText ReadSecretFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {errno != ENOENT, {}};
  struct stat info {};
  if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
  std::array<char, kSecretDigits + 2> buffer{};
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (n <= 0) return {true, {}};
  std::string text(buffer.data(), static_cast<std::size_t>(n));
  return {true, text.substr(0, text.find('\n'))};
}

// A temporary owner-only file beside `file` holding `secret`; its path, or empty on failure.
std::filesystem::path WriteTemporary(const std::filesystem::path& file, const std::string& secret, std::string& error) {
  std::string name = file.string() + ".tmp-XXXXXX";
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    error = SystemError("create", file);
    return {};
  }
  const std::string line = secret + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  if (!written) error = SystemError("write", path.data());
  ::close(fd);
  if (!written) {
    ::unlink(path.data());
    return {};
  }
  return path.data();
}

// Puts `secret` at `file`. With `replace` false an existing file wins (link fails), so two
// processes making the secret at once end up with one.
std::string Publish(const std::filesystem::path& file, const std::string& secret, bool replace) {
  std::string error;
  const std::filesystem::path temporary = WriteTemporary(file, secret, error);
  if (temporary.empty()) return error;
  int status = 0;
  if (replace) {
    status = ::rename(temporary.c_str(), file.c_str());
  } else {
    status = ::link(temporary.c_str(), file.c_str());
  }
  if (status != 0 && errno != EEXIST) error = SystemError(replace ? "rename" : "link", file);
  ::unlink(temporary.c_str());  // after a rename there is nothing left to remove
  return error;
}

}  // namespace

ApiSecret LoadOrCreateApiSecret(const std::filesystem::path& file) {
  const StoredText existing = ReadSecretFile(file);
  if (IsSecretText(existing.text)) return {existing.text, {}};

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const ApiSecret made = RandomSecret();
  if (!made.error.empty()) return made;
  // A missing file is created only if still missing, so racing callers keep the first one made;
  // a file that holds no secret (cut short, edited) is replaced.
  if (std::string error = Publish(file, made.value, existing.exists); !error.empty()) return {{}, error};

  const StoredText stored = ReadSecretFile(file);
  if (!IsSecretText(stored.text)) return {{}, "no secret could be kept in " + file.string()};
  return {stored.text, {}};
}

}  // namespace qor::secret
