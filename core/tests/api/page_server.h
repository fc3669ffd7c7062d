#pragma once
// A small web server for browser tests, listening inside a test's network namespace: it serves
// pages the test gives it and records what the pages report back through GET /report.

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network_namespace.h"

namespace qor::Api::testing {

class PageServer {
 public:
  // Listens on 0.0.0.0:port inside `ns`.
  PageServer(const NetworkNamespace& ns, std::int64_t port);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Serves `html` at `path`.
  void SetPage(const std::string& path, const std::string& html);
  // Reports so far, each "what: result", in arrival order.
  std::vector<std::string> Reports() const;
  // Waits (at most `limit`) for a report whose "what" is `what`.
  bool WaitFor(const std::string& what, std::chrono::seconds limit) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  mutable std::mutex mu_;
  std::map<std::string, std::string> pages_;
  std::vector<std::pair<std::string, std::string>> reports_;
};

}  // namespace qor::Api::testing
