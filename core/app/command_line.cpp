#include "command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <sstream>
#include <string_view>

#include "tunnel/client_access.h"

namespace qor::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: qor-core --user NAME [--password-file FILE | --password-stdin] [--api-port N]\n"
    "                [--data-dir DIR] [--log-dir DIR | --log-stderr] [--allow-lan | --allowed-clients CIDR,...]\n"
    "                [--request-log-size N]\n"
    "       (the password comes from QOR_PASSWORD unless a password option says otherwise; qor-core --help)\n";

constexpr std::string_view kVisiblePasswordWarning =
    "qor-core: warning: a password on the command line is visible to every user of this machine "
    "(ps, /proc); use QOR_PASSWORD, --password-file FILE or --password-stdin with --user and --api-port\n";

Parsed WrongUse(const std::string& what) {
  return {.exitStatus = kWrongUse, .err = "qor-core: " + what + "\n" + std::string(kUsage)};
}

// The older form: exactly three words, the first no option.
bool IsPositionalForm(int argc, const char* const* argv) { return argc == 4 && argv[1][0] != '-'; }

// A decimal integer with an optional sign, as the older form always read its port.
std::optional<std::int64_t> PortOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

Parsed ParsePositional(const char* const* argv) {
  const std::optional<std::int64_t> port = PortOf(argv[3]);
  if (!port) return WrongUse(std::string("the API port is no number: ") + argv[3]);
  Options options;
  options.user = argv[1];
  options.passwordFrom = PasswordFrom::Argument;
  options.password = argv[2];
  options.apiPort = *port;
  // The older form echoes the user name and port (never the password).
  std::string echo = options.user + " " + argv[3] + "\n";
  return {.options = std::move(options), .out = std::move(echo), .err = std::string(kVisiblePasswordWarning)};
}

// Every entry a network or address the proxy ports and the API can admit.
std::optional<std::string> UnreadableNetwork(const std::vector<std::string>& networks) {
  const CommonTcp::ClientAccess access(networks);
  if (access.Unreadable().empty()) return std::nullopt;
  return access.Unreadable().front();
}

}  // namespace

Parsed ParseCommandLine(int argc, const char* const* argv) {
  if (IsPositionalForm(argc, argv)) return ParsePositional(argv);

  Options options;
  std::vector<std::string> allowedClients;
  bool fromStdin = false;
  CLI::App app("Serves the account's proxy ports and the control API until SIGINT or SIGTERM.", "qor-core");
  app.set_version_flag("--version", QOR_VERSION);
  // Unknown words are reported before a missing --user, which CLI11 would check first.
  app.allow_extras();
  auto* user = app.add_option("--user", options.user, "Account name (required)")->type_name("NAME");
  auto* passwordFile = app.add_option("--password-file", options.passwordFile,
                                      "Read the password from FILE (readable by its owner only)")
                           ->type_name("FILE");
  auto* passwordStdin = app.add_flag("--password-stdin", fromStdin, "Read the password's line from standard input");
  passwordFile->excludes(passwordStdin);
  app.add_option("--api-port", options.apiPort, "Control API port")
      ->check(CLI::Range(1, 65534))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--data-dir", options.dataDir, "Working directory: config/ and api_secret (made if missing)")
      ->type_name("DIR");
  auto* logDir = app.add_option("--log-dir", options.logDir, "Daily log files in DIR")->type_name("DIR");
  auto* logStderr = app.add_flag("--log-stderr", options.logStderr, "Log lines to standard error only (for journald)");
  logDir->excludes(logStderr);
  auto* allowLan = app.add_flag("--allow-lan", options.allowLan, "Serve the private networks too (LAN access on)");
  auto* allowed =
      app.add_option("--allowed-clients", allowedClients, "Serve exactly these networks besides this machine")
          ->delimiter(',')
          ->type_name("CIDR,...");
  allowLan->excludes(allowed);
  app.add_option("--request-log-size", options.requestLogSize,
                 "Connections and requests kept in memory per proxy for /getRequestLog (0: none)")
      ->check(CLI::Range(0, 10000))
      ->type_name("N")
      ->capture_default_str();
  app.footer(
      "The password comes from QOR_PASSWORD unless --password-file or --password-stdin is given.\n"
      "The older form `qor-core USER PASSWORD PORT` still works; its password is visible to other users.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() != 0) return WrongUse(e.what());
    std::ostringstream out;
    std::ostringstream err;
    (void)app.exit(e, out, err);
    return {.exitStatus = 0, .out = out.str(), .err = err.str()};
  }
  if (!app.remaining().empty()) return WrongUse("The following argument was not expected: " + app.remaining().front());
  if (!*user) return WrongUse("--user is required");
  if (options.user.empty()) return WrongUse("--user is empty");
  if (*passwordFile) options.passwordFrom = PasswordFrom::File;
  if (fromStdin) options.passwordFrom = PasswordFrom::StandardInput;
  if (*allowed) {
    if (const auto bad = UnreadableNetwork(allowedClients))
      return WrongUse("--allowed-clients: not a network: " + *bad);
    options.allowedClients = std::move(allowedClients);
  }
  return {.options = std::move(options)};
}

}  // namespace qor::cli
