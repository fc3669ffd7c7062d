#pragma once
// Network namespaces that a test makes for itself (as root), so that the core can meet clients
// from "other machines" and at "network addresses" without touching any real network. Test
// threads enter a namespace with setns(2); programs run in it through "ip netns exec".

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace qor::Api::testing {

using test_support::ChildProcess;

class NetworkNamespace {
 public:
  // A new empty namespace with lo up; nullptr (and why in `reason`) when this machine or user
  // cannot make one.
  static std::unique_ptr<NetworkNamespace> Make(std::string& reason);
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  const std::string& Name() const { return name_; }
  // Runs "ip -n NAME args..."; true when it succeeds.
  bool Ip(const std::vector<std::string>& args) const;
  // Runs `work` on a thread that has entered the namespace, and waits for it.
  void Within(const std::function<void()>& work) const;
  // Starts `program args...` inside the namespace, in work_dir, output to `output`.
  bool Spawn(ChildProcess& child, const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& work_dir, const std::filesystem::path& output) const;

 private:
  explicit NetworkNamespace(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

// Runs `ip args...` and returns whether it succeeded.
bool RunIp(const std::vector<std::string>& args);

// Two "machines" on one private network: `server` at kServerAddress, `client` at kClientAddress,
// joined by a veth pair. Both null (with the reason) when namespaces cannot be made here.
struct TwoMachines {
  static constexpr const char* kServerAddress = "10.77.0.1";
  static constexpr const char* kClientAddress = "10.77.0.2";
  std::unique_ptr<NetworkNamespace> server;
  std::unique_ptr<NetworkNamespace> client;
};
TwoMachines MakeTwoMachines(std::string& reason);

}  // namespace qor::Api::testing
