#pragma once
// A keep-alive HTTP/1.1 web server on loopback (cpp-httplib, a peer of our own choosing) that
// records every request it answers: what a browser or a script fetches through a proxy port.

#include <httplib.h>

#include <map>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::tunnel_test {

struct WebRequest {
  std::string method;
  std::string path;
  std::string body;
  bool proxyFields = false;  // a proxy's own header field reached the server
};

class WebServer {
 public:
  WebServer() {
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      if (const auto page = pages_.find(req.path); page != pages_.end()) {
        res.set_content(page->second.second, page->second.first);
      } else {
        res.set_content("answer " + req.path, "text/plain");
      }
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    server_.set_keep_alive_max_count(1000);
  }
  ~WebServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Closes a kept connection after this long without a request, as servers do. Before Start.
  void CloseIdleAfter(std::chrono::seconds idle) { server_.set_keep_alive_timeout(idle.count()); }
  // Serves `content` of this type at `path` (others get "answer <path>" as text). Before Start.
  void Page(const std::string& path, std::string type, std::string content) {
    pages_[path] = {std::move(type), std::move(content)};
  }
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Connections queue from the bind on; the wait keeps stop() from coming before the accept loop.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<WebRequest> Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const WebRequest& request : Requests()) paths.push_back(request.method + " " + request.path);
    return paths;
  }

 private:
  void Record(const httplib::Request& req) {
    const bool proxyFields = req.has_header("Proxy-Authorization") || req.has_header("Proxy-Connection");
    std::lock_guard lock(mu_);
    requests_.push_back({req.method, req.path, req.body, proxyFields});
  }

  httplib::Server server_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<WebRequest> requests_;
};

}  // namespace qor::tunnel_test
