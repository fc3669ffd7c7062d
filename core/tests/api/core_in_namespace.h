#pragma once
// The real qor-core program running inside a test's network namespace, with a given proxy.json
// and a fixed API port (the namespace's ports are all free).

#include <cstdint>
#include <filesystem>
#include <string>

#include "core_process.h"
#include "network_namespace.h"

namespace qor::Api::testing {

class CoreInNamespace {
 public:
  static constexpr std::int64_t kApiPort = 9123;

  // Throws when the core does not come up.
  CoreInNamespace(const NetworkNamespace& ns, const std::string& proxy_json);
  ~CoreInNamespace() { process_.Stop(); }

  // A request from inside the namespace to host:kApiPort.
  Answer Get(const std::string& host, const std::string& target,
             const std::multimap<std::string, std::string>& headers = {}) const;
  // The install's secret, as the core made it in its working directory.
  std::string Secret() const;
  // What the core wrote to standard output and error so far.
  std::string Output() const;
  std::string ConfigFileText() const;

 private:
  const NetworkNamespace& ns_;
  TempDir work_dir_;
  ChildProcess process_;
};

// Occurrences of `needle` in `text`.
int CountOf(const std::string& text, const std::string& needle);

}  // namespace qor::Api::testing
