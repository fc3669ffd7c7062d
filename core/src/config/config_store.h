#pragma once
// proxy.json: one file per account at <app dir>/config/<account>/proxy.json.

#include <string>
#include <string_view>

#include "config/config.h"
#include "util/error.h"

namespace qor::Proxy {

// The 107 octets of a freshly created file.
inline constexpr std::string_view kDefaultConfigText =
    R"({"proxy_url":"127.0.0.1:4950","proxy_service_type":"http","proxy_name":"TcpProxy","contact":{"proxies":[]}})";

// Sets the process-wide configuration path for `user_name`. A name that is empty, contains "/"
// or is "." or ".." is refused with "username is required" and the path stays as it was.
Error SetConfigPath(std::string_view user_name);
std::string ConfigPath();

// The working directory; if it cannot be read, the directory of the program (ending in "/").
std::string GetAppDir();

// Ensures the file exists (filling an empty one with the default), removes the temporary files
// of saves a crash interrupted, then decodes it over the defaults. On failure the error is logged
// and returned with what could be decoded.
Result<Config> ReadConfigList();

// Replaces the file's content atomically: credentials are written as "", and a failure leaves the
// previous file whole.
Error SaveConfigList(const Config& config);

Result<std::string> fileGetContents(const std::string& path);
void initConfig(const std::string& path);
void checkFile(const std::string& path);

}  // namespace qor::Proxy
