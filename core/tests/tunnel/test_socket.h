#pragma once
// Plain loopback sockets for tests: every wait is bounded, so a fault in the code under test fails
// a test instead of hanging it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "support/loopback_ports.h"

namespace qor::tunnel_test {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

using test_support::FreePort;

class TestSocket {
 public:
  explicit TestSocket(int fd, Millis timeout = 5s) : fd_(fd), timeout_(timeout) {
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  TestSocket(TestSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), timeout_(other.timeout_) {}
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  ~TestSocket() { Close(); }

  // Connects to 127.0.0.1:port; check connected().
  static TestSocket Connect(int port, Millis timeout = 5s) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return TestSocket(-1, timeout);
    }
    return TestSocket(fd, timeout);
  }

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void SetTimeout(Millis timeout) { timeout_ = timeout; }

  // Sends everything; false when the connection failed or the time ran out.
  bool Send(std::string_view data) {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!data.empty()) {
      if (!Wait(POLLOUT, deadline)) return false;
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) return false;
      if (n > 0) data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Exactly n octets, or fewer when the stream ended or the time ran out.
  std::string ReadExactly(std::size_t n) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (out.size() < n && ReadSomeInto(out, n - out.size(), deadline)) {
    }
    return out;
  }

  // What one read gives (at most limit octets); empty at end of stream or when the time ran out.
  std::string ReadSome(std::size_t limit) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (out.empty() && ReadSomeInto(out, limit, deadline)) {
    }
    return out;
  }

  // Up to and including the delimiter, or what came before the stream ended or the time ran out.
  std::string ReadUntil(std::string_view delimiter) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (out.find(delimiter) == std::string::npos && ReadSomeInto(out, 1, deadline)) {
    }
    return out;
  }

  // Everything until the peer closes; ended() says whether it did within the time.
  std::string ReadUntilClose() {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (ReadSomeInto(out, 64 * 1024, deadline)) {
    }
    return out;
  }
  bool ended() const { return ended_; }

  // Sends data while reading the same number of octets back (an echo through the tunnel), so
  // that neither side's buffers fill up whatever the size.
  std::string Exchange(std::string_view data) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (received.size() < data.size()) {
      pollfd p{fd_, static_cast<short>(POLLIN | (data.size() > sent_ ? POLLOUT : 0)), 0};
      if (!PollUntil(p, deadline)) break;
      if (p.revents & POLLOUT) {
        const ssize_t n =
            ::send(fd_, data.data() + sent_, std::min<std::size_t>(data.size() - sent_, 256 * 1024), MSG_NOSIGNAL);
        if (n > 0) sent_ += static_cast<std::size_t>(n);
      }
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        if (!ReadSomeInto(received, data.size() - received.size(), deadline)) break;
      }
    }
    sent_ = 0;
    return received;
  }

  void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }
  void Close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  static bool PollUntil(pollfd& p, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
  }

  bool Wait(short events, std::chrono::steady_clock::time_point deadline) {
    pollfd p{fd_, events, 0};
    return PollUntil(p, deadline);
  }

  // One read of at most limit octets appended to out; false at end of stream, error or timeout.
  bool ReadSomeInto(std::string& out, std::size_t limit, std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || !Wait(POLLIN, deadline)) return false;
    char buffer[64 * 1024];
    const ssize_t n = ::recv(fd_, buffer, std::min(limit, sizeof buffer), 0);
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  Millis timeout_;
  bool ended_ = false;
  std::size_t sent_ = 0;
};

}  // namespace qor::tunnel_test
