/*
 * Finds the program's name and directory and derives from them the place for log files.
 * chooseLogDir tries the directory it is given, creating it if needed, and turns to the per-user
 * path only when that fails.
 */
#include "logging/log_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "logging/file_system.h"

namespace qor::logging {

namespace {

constexpr mode_t kLogDirMode = 0744;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Ready for new log files: exists (created if needed) and the process may add files to it.
bool isWritableDir(const std::string& dir) {
  // MakeDirs returns an Error that tests true on failure.
  if (MakeDirs(dir, kLogDirMode)) return false;
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path programPath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link, the name the program was started with serves instead, which may
  // be relative.
  if (ec) path = program_invocation_name;
  return path;
}

}  // namespace

std::string programBaseName() {
  const std::string name = program_invocation_short_name;
  return name.empty() ? programPath().filename().string() : name;
}

std::string getCurrentPath() {
  std::string path = programPath().string();
  // Started as ./bin/app in /opt, a relative path becomes /opt/bin/app and the result /opt/bin.
  if (!path.empty() && path.front() != '/') {
    if (path.starts_with("./")) path.erase(0, 2);
    std::error_code ec;
    path = (std::filesystem::current_path(ec) / path).string();
  }
  return std::filesystem::path(path).parent_path().string();
}

std::string getLogFilePath() { return getCurrentPath() + "/logs"; }

std::string userStateLogPath() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  std::string state_home = environment("XDG_STATE_HOME");
  if (!state_home.starts_with('/')) {
    const std::string home = environment("HOME");
    if (home.empty()) return {};
    state_home = home + "/.local/state";
  }
  return state_home + "/QorManager/logs";
}

std::string chooseLogDir(const std::string& program_log_dir) {
  if (isWritableDir(program_log_dir)) return program_log_dir;
  const std::string state_dir = userStateLogPath();
  // With no per-user path either, the program's directory is returned all the same, though it just
  // failed the test.
  return state_dir.empty() ? program_log_dir : state_dir;
}

}  // namespace qor::logging
