#pragma once
// Runs the real qor-core program on loopback for a test: a fresh working directory (so a fresh
// proxy.json), a free API port, and plain HTTP GETs against it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/loopback_ports.h"
#include "support/temp_dir.h"

namespace qor::Api::testing {

using test_support::Accepts;
using test_support::AutoPortRangeLock;
using test_support::ChildProcess;
using test_support::FreePort;
using test_support::FreePortRun;
using test_support::TempDir;

struct Answer {
  int status = 0;  // 0: no answer at all
  std::string body;
  std::multimap<std::string, std::string> headers;

  nlohmann::json Json() const;  // the body as JSON (a discarded value when it is not)
  bool HasHeader(const std::string& name) const;
};

// A GET (or another method) of `target` ("/path?query", sent exactly as given) on 127.0.0.1:port.
Answer Request(std::int64_t port, const std::string& method, const std::string& target,
               const std::multimap<std::string, std::string>& headers = {});
// The same on host:port.
Answer Request(const std::string& host, std::int64_t port, const std::string& method, const std::string& target,
               const std::multimap<std::string, std::string>& headers = {});

// Percent-encodes every octet but the unreserved ones, for query values.
std::string QueryValue(const std::string& text);

class CoreProcess {
 public:
  // Starts qor-core USER PASSWORD PORT; `proxy_json`, when given, is the account's file at start.
  explicit CoreProcess(std::string user = "tester", std::string password = "secret",
                       std::optional<std::string> proxy_json = std::nullopt);
  CoreProcess(const CoreProcess&) = delete;
  CoreProcess& operator=(const CoreProcess&) = delete;

  std::int64_t ApiPort() const { return api_port_; }
  // The program's process id, to look at its descriptors.
  pid_t Pid() const { return process_.Pid(); }
  Answer Get(const std::string& target) const;
  // The envelope of a GET, parsed.
  nlohmann::json Envelope(const std::string& target) const;

  std::filesystem::path ConfigFile() const;
  std::string ConfigFileText() const;

  // Stops the program (SIGTERM, which closes the control API) and returns its exit status.
  int Stop() { return process_.Stop(); }

 private:
  bool Launch();
  bool WaitUntilServing();

  std::string user_;
  std::string password_;
  TempDir work_dir_;
  std::int64_t api_port_ = 0;
  ChildProcess process_;
};

// Query text for a proxy: "config=" and the JSON, percent-encoded.
std::string ConfigQuery(const nlohmann::json& config);

// The ports port..port+count-1 as the texts open_ports holds.
std::vector<std::string> PortTexts(std::int64_t port, std::int64_t count);

}  // namespace qor::Api::testing
