#pragma once
// The core's lifecycle: load the account's configuration, open its proxies' ports, serve the
// control API until Close.

#include <cstdint>
#include <memory>
#include <string>

#include "config/config.h"
#include "tunnel/interface.h"

namespace qor::server {

void RunInLocal(std::int64_t port, const std::string& user_name, const std::string& password);
std::shared_ptr<CommonTcp::Interface> HandleProxy(const Proxy::Config& config);
void Close();

// Lets the process hold as many descriptors as the system allows: every proxy port and every
// relayed connection takes some.
void RaiseOpenFileLimit();

// The control API's port: one outside 1..65534 becomes 8888.
std::int64_t NormalizeApiPort(std::int64_t port);

}  // namespace qor::server
