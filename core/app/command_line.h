#pragma once
// qor-core's command line: the options form for services and scripts, and the older
// `qor-core USER PASSWORD PORT` form, which still works but shows the password to every local user.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor::cli {

enum class PasswordFrom { Argument, Environment, File, StandardInput };

struct Options {
  std::string user;
  PasswordFrom passwordFrom = PasswordFrom::Environment;
  std::string password;  // the older form's argument
  std::filesystem::path passwordFile;
  std::int64_t apiPort = 8888;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> logDir;
  bool logStderr = false;
  bool allowLan = false;
  std::optional<std::vector<std::string>> allowedClients;
  std::int64_t requestLogSize = 1000;  // entries kept per proxy; 0: no request log
};

// What the command line asks for: options to run with, or an exit with this status after
// printing `out` (help, version) and `err` (what was wrong, and the usage line).
struct Parsed {
  std::optional<Options> options;
  int exitStatus = 0;
  std::string out;
  std::string err;
};

inline constexpr int kWrongUse = 2;

Parsed ParseCommandLine(int argc, const char* const* argv);

}  // namespace qor::cli
