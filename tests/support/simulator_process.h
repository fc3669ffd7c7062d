#pragma once
// provider-sim (in the build's bin directory) run by a test on free loopback ports: the account
// service, the web API and the upstream proxy. It prints its endpoints as one JSON line once it
// serves, and that line is what the test waits for.

#include <nlohmann/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qor::test_support {

class SimulatorProcess {
 public:
  // Starts the simulator with `options` besides the free ports, and waits at most 60 s for its
  // endpoints; see Ready().
  explicit SimulatorProcess(const std::vector<std::string>& options = {});
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Whether it named its endpoints; if not, Problem() says why.
  bool Ready() const { return endpoints_.is_object(); }
  const std::string& Problem() const { return problem_; }

  const nlohmann::json& Endpoints() const { return endpoints_; }
  // "127.0.0.1:port" of the first upstream port (the "common" continent); every port speaks
  // HTTP and SOCKS5.
  std::string UpstreamAddress() const;
  // The upstream logins recorded since the start or the last ClearLogins, oldest first. Throws
  // when the admin route does not answer.
  nlohmann::json Logins() const;
  // Kept connections the upstream closed for idling (--idle-close), since the start or the last
  // ClearLogins.
  std::uint64_t IdleCloses() const;
  void ClearLogins() const;

  pid_t Pid() const { return process_.Pid(); }
  // Stops it (SIGTERM) and returns its exit status.
  int Stop() { return process_.Stop(); }

 private:
  bool WaitForEndpoints();
  nlohmann::json AdminRecord() const;
  // One request to the admin route; the body of its answer.
  std::string Admin(const std::string& method) const;

  TempDir dir_;
  ChildProcess process_;
  nlohmann::json endpoints_;
  std::string problem_;
};

}  // namespace qor::test_support
