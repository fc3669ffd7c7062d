/*
 * Serves test pages from a map and collects what they report, using one mutex for both because
 * request handlers and the test run on different threads. The constructor registers the routes,
 * binds inside the namespace and then starts the serving thread; the destructor stops and joins
 * it.
 */
#include "page_server.h"

#include <stdexcept>

namespace qor::Api::testing {

using namespace std::chrono_literals;

PageServer::PageServer(const NetworkNamespace& ns, std::int64_t port) {
  server_.Get("/report", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    reports_.emplace_back(req.get_param_value("what"), req.get_param_value("result"));
    res.set_content("", "text/plain");
  });
  // Handlers are tried in the order they were registered, so this catch-all has to come after
  // /report or it would swallow the reports.
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    const auto page = pages_.find(req.path);
    if (page == pages_.end()) {
      res.status = 404;
      return;
    }
    res.set_content(page->second, "text/html; charset=utf-8");
  });
  // The listening socket belongs to the namespace it is made in; serving can run anywhere.
  bool bound = false;
  ns.Within([&] { bound = server_.bind_to_port("0.0.0.0", static_cast<int>(port)); });
  if (!bound) throw std::runtime_error("the page server cannot listen in " + ns.Name());
  // Bound means listening already: requests queue until the loop runs.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

// The wait is bounded at 200 rounds of 10 ms, about two seconds. The join must come before the
// members go, since the handlers use the mutex, pages and reports.
PageServer::~PageServer() {
  // A stop before the loop has started would be missed.
  for (int i = 0; i < 200 && !server_.is_running(); ++i) std::this_thread::sleep_for(10ms);
  server_.stop();
  thread_.join();
}

void PageServer::SetPage(const std::string& path, const std::string& html) {
  std::lock_guard lock(mu_);
  pages_[path] = html;
}

std::vector<std::string> PageServer::Reports() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> texts;
  for (const auto& [what, result] : reports_) texts.push_back(what + ": " + result);
  return texts;
}

// Polls every 50 ms and also accepts a report that arrived before the call. The lock is dropped
// before each sleep so that the report handler can get in. A zero limit gives false without
// looking.
bool PageServer::WaitFor(const std::string& what, std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mu_);
      for (const auto& report : reports_) {
        if (report.first == what) return true;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace qor::Api::testing
