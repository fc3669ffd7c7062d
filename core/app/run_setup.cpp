#include "run_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "config/config_store.h"
#include "config/core_state.h"
#include "config/lan_access.h"

namespace qor::cli {

namespace fs = std::filesystem;

Error EnterDataDir(const fs::path& dir) {
  std::error_code ec;
  if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, ec);
  if (ec) return Error("cannot make the data directory " + dir.string() + ": " + ec.message());
  if (::chdir(dir.c_str()) != 0) return Error("cannot enter the data directory " + dir.string());
  return {};
}

void ChooseLogOutput(const Options& options) {
  if (options.logStderr) ::setenv("QOR_LOG_STDERR", "1", 1);
  if (options.logDir) ::setenv("QOR_LOG_DIR", fs::absolute(*options.logDir).c_str(), 1);
}

void ApplyRequestLogSize(const Options& options) {
  Proxy::RequestLogSetting setting;
  setting.enabled = options.requestLogSize > 0;
  if (setting.enabled) setting.capacity = options.requestLogSize;
  server::CoreState::Get().SetRequestLog(setting);
}

Error ApplyClientAccess(const Options& options) {
  if (!options.allowLan && !options.allowedClients) return {};
  if (Error err = Proxy::SetConfigPath(options.user)) return err;
  Result<Proxy::Config> config = Proxy::ReadConfigList();
  if (config.err) return config.err;
  config.value.AllowedClients =
      options.allowLan ? Proxy::WithLanAccess(config.value.AllowedClients, true) : options.allowedClients;
  return Proxy::SaveConfigList(config.value);
}

}  // namespace qor::cli
