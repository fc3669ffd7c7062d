#pragma once
// Loopback peers for the tunnel tests: targets and stand-in upstreams, each connection served
// on a thread of its own with bounded waits.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_socket.h"

namespace qor::tunnel_test {

// Values handed from a server thread to the test.
template <class T>
class Mailbox {
 public:
  void Put(T value) {
    std::lock_guard lock(mu_);
    values_.push_back(std::move(value));
    cv_.notify_all();
  }
  std::optional<T> Take(Millis timeout = 5s) {
    std::unique_lock lock(mu_);
    // The predicate is checked before sleeping and after each wake, so a value put earlier is
    // returned at once and a spurious wake-up is ignored.
    if (!cv_.wait_for(lock, timeout, [&] { return !values_.empty(); })) return std::nullopt;
    T value = std::move(values_.front());
    values_.pop_front();
    return value;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<T> values_;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(TestSocket&)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1024);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~LoopbackServer() {
    // Once the acceptor is joined, at most about one 50 ms poll later when idle, nothing adds to
    // workers_, so the loop below joins them all.
    stop_ = true;
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mu_);
    for (auto& worker : workers_) worker.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mu_);
      workers_.emplace_back([this, fd] {
        TestSocket connection(fd);
        handler_(connection);
      });
    }
  }

  // Workers share this one object and may call it at the same time, so state it captures needs its
  // own locking.
  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mu_;
  std::vector<std::thread> workers_;
};

// Sends back every octet until the peer closes.
inline void Echo(TestSocket& connection) {
  connection.SetTimeout(20s);
  for (;;) {
    // Also empty after 20 s without data, so an idle peer ends the echo too.
    const std::string chunk = connection.ReadSome(256 * 1024);
    if (chunk.empty() || !connection.Send(chunk)) return;
  }
}

// Answers one HTTP request with the request head it received as the body, then closes.
inline void HttpHeadEcho(TestSocket& connection) {
  const std::string head = connection.ReadUntil("\r\n\r\n");
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(head.size()) +
      "\r\nConnection: close\r\n\r\n" + head;
  connection.Send(answer);
}

}  // namespace qor::tunnel_test
