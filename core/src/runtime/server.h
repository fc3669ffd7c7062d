#pragma once
// The core's lifecycle: load the account's configuration, open its proxies' ports, serve the
// control API until Close, then end everything the run opened. One run at a time: a new one waits
// for the earlier one to have ended (stopping it if it still serves).

#include <cstdint>
#include <memory>
#include <string>

#include "config/config.h"
#include "tunnel/tcp_proxy.h"

namespace qor::server {

void RunInLocal(std::int64_t port, const std::string& user_name, const std::string& password);
// A proxy for `config` whose ports open on a thread of their own.
std::shared_ptr<CommonTcp::Proxy> HandleProxy(const Proxy::Config& config);
// Stops the run (if any) and returns once its ports are free and its connections ended.
void Close();

// The control API's port: one outside 1..65534 becomes 8888.
std::int64_t NormalizeApiPort(std::int64_t port);

}  // namespace qor::server
