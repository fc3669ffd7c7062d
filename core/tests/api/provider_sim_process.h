#pragma once
// The provider simulator (build/bin/provider-sim) on free loopback ports: an upstream proxy that
// serves the IP-echo host "ip.sim" and records every upstream login it sees.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "child_process.h"

namespace qor::Api::testing {

class ProviderSim {
 public:
  ProviderSim();  // throws when it does not come up

  // host:port of the HTTP upstream (the "common" continent).
  std::string UpstreamAddress() const;
  // The upstream logins seen so far, oldest first.
  nlohmann::json Logins() const;

 private:
  bool WaitForEndpoints();

  TempDir dir_;
  ChildProcess process_;
  nlohmann::json endpoints_;
};

// Asks the IP-echo host for its report through the proxy port `port` (an absolute-URI GET, as a
// browser sends to an HTTP proxy). A discarded value when no report came back.
nlohmann::json EchoThroughProxy(std::int64_t port);

}  // namespace qor::Api::testing
