/*
 * Locates, creates, reads and replaces the configuration file of one user. SetConfigPath has to
 * come first, because ReadConfigList and SaveConfigList both take their path from ConfigPath.
 * Reading makes sure that the directories and a non-empty file exist, then decodes the text over
 * the defaults. A failure to prepare the file ends the process with status 1, while a failure to
 * read or decode it goes back to the caller as an error.
 */
#include "config/config_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "config/config_json.h"
#include "logging/log.h"
#include "util/atomic_file.h"
#include "util/json_text.h"

namespace qor::Proxy {

namespace fs = std::filesystem;

namespace {

// Guards config_path; ConfigPath returns a copy, so callers use the path without holding the lock.
std::mutex path_mutex;
std::string config_path;

[[noreturn]] void Fail(const std::string& text) {
  std::cerr << text << std::endl;
  std::exit(1);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Like `mkdir -p`, each directory it creates accessible to the owner only.
Error MakeOwnerOnlyDirectories(const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || fs::is_directory(dir, ec)) return {};
  // Parents come first: for "a/b" the calls go down to "a" and then "", which ends the recursion,
  // and the directories are made on the way back.
  if (Error err = MakeOwnerOnlyDirectories(dir.parent_path())) return err;
  // EEXIST is no failure, as something else may have made the directory since the check above.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Error("mkdir " + dir.string() + ": " + ErrnoText(errno));
  }
  return {};
}

// The program's first command-line word, found on PATH when it has no "/".
std::string ProgramDirFromCommandLine() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string argv0;
  // The words in this file are separated by NUL octets, so reading up to the first one gives the
  // program's name.
  std::getline(cmdline, argv0, '\0');
  fs::path program = argv0;
  if (argv0.find('/') == std::string::npos) {
    const char* path_env = std::getenv("PATH");
    std::stringstream dirs(path_env ? path_env : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      // An empty PATH entry stands for the current directory.
      fs::path candidate = fs::path(dir.empty() ? "." : dir) / argv0;
      if (::access(candidate.c_str(), X_OK) == 0) {
        program = candidate;
        break;
      }
    }
  }
  std::error_code ec;
  const std::string absolute = fs::absolute(program, ec).string();
  // Keeps the last slash: "/opt/app/core" gives "/opt/app/".
  return absolute.substr(0, absolute.rfind('/') + 1);
}

}  // namespace

Error SetConfigPath(std::string_view user_name) {
  // The name becomes a single directory under "config", so texts that would change the path's
  // depth are refused.
  if (user_name.empty() || user_name.find('/') != std::string_view::npos || user_name == "." || user_name == "..") {
    return Error("username is required");
  }
  std::string path = GetAppDir() + "/config/" + std::string(user_name) + "/proxy.json";
  std::lock_guard lock(path_mutex);
  config_path = std::move(path);
  return {};
}

std::string ConfigPath() {
  std::lock_guard lock(path_mutex);
  return config_path;
}

std::string GetAppDir() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (!ec) return cwd.string();
  return ProgramDirFromCommandLine();
}

void checkFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return;
  const int err = errno;
  if (err == EACCES) Fail("permission:" + ErrnoText(err));
  // Other errors are left to the open call in initConfig, which reports them.
  if (err != ENOENT) return;
  const fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) return;
  if (Error mkdir_err = MakeOwnerOnlyDirectories(dir)) Fail(mkdir_err.Text());
}

void initConfig(const std::string& path) {
  checkFile(path);
  // The mode counts when the file is created here; an existing file keeps its own.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open " + path + ": " + ErrnoText(errno));
  char head[128];
  const ssize_t got = ::read(fd, head, sizeof head);
  if (got < 0) {
    const int err = errno;
    ::close(fd);
    Fail("read " + path + ": " + ErrnoText(err));
  }
  // Nothing read means a new file or an existing empty one, and both get the default text. A
  // single octet is enough for the file to be left alone.
  if (got == 0) {
    const ssize_t put = ::write(fd, kDefaultConfigText.data(), kDefaultConfigText.size());
    if (put != static_cast<ssize_t>(kDefaultConfigText.size())) {
      // A short write sets no errno, so EIO stands in for it.
      const int err = put < 0 ? errno : EIO;
      ::close(fd);
      Fail("Init proxy json failed ======> " + ErrnoText(err));
    }
    LOG_INFO("Init proxy json succeed");
  }
  ::close(fd);
}

Result<std::string> fileGetContents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {{}, Error("open " + path + ": " + ErrnoText(errno))};
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return {{}, Error("read " + path + ": " + ErrnoText(errno))};
  return {content.str(), {}};
}

Result<Config> ReadConfigList() {
  const std::string path = ConfigPath();
  initConfig(path);
  // A start comes after any crash: what a save in flight then left is litter now.
  RemoveLeftoverTemporaries(path);
  Result<std::string> text = fileGetContents(path);
  if (text.err) {
    LOG_ERROR("open file error: " + text.err.Text());
    return {Config{}, text.err};
  }
  // After a syntax error the caller gets these defaults together with the error.
  Config config = DefaultConfig();
  Error err = DecodeConfigText(text.value, config);
  if (err) {
    LOG_ERROR("ERROR: ", err);
    return {config, err};
  }
  return {config, {}};
}

Error SaveConfigList(const Config& config) {
  return WriteFileAtomically(ConfigPath(), CompactJson(ToJson(config, /*with_credentials=*/false)));
}

}  // namespace qor::Proxy
