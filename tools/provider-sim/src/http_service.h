#pragma once
// One cpp-httplib server bound on loopback and served on a thread of its own.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <httplib.h>

#include "util/error.h"

namespace provsim {

class HttpService {
 public:
  HttpService();
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  httplib::Server& Server() { return server_; }

  // Binds `host:port` (port 0 picks a free one). Fails when the port is taken.
  qor::Error Bind(const std::string& host, std::uint16_t port);
  std::uint16_t Port() const { return port_; }
  std::string BaseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

  // Serves on a thread of its own until Stop; returns once the server accepts.
  void Start();
  void Stop();

 private:
  httplib::Server server_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace provsim
