#pragma once
// A TCP connection with deadlines in the manner of a Go net.Conn.
//
// A deadline is an absolute time after which reads (or writes) fail with a timeout instead of
// waiting; the zero time point (kNoDeadline) clears it. A deadline also ends an operation that is
// already waiting when it passes, and moving a deadline while an operation waits takes effect at
// once. Each direction has one steady timer that is armed only while a deadline is set, so reads
// and writes without deadlines cost nothing beyond the socket operation itself.
//
// A Conn belongs to one connection task: use it from the thread (or strand) of its socket's
// executor only. Only one read and one write may be outstanding at a time.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace qor::net {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
inline constexpr TimePoint kNoDeadline{};

// The octets of a text, for writing text protocols.
inline std::span<const std::uint8_t> Octets(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct ReadResult {
  std::size_t n = 0;
  std::error_code ec;
};

class Conn {
 public:
  explicit Conn(asio::ip::tcp::socket socket);
  ~Conn();
  Conn(Conn&&) noexcept = default;
  Conn& operator=(Conn&&) = delete;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // One read of at most buffer.size() octets. A passed read deadline gives asio::error::timed_out;
  // the end of the peer's stream gives asio::error::eof.
  asio::awaitable<ReadResult> ReadSome(std::span<std::uint8_t> buffer);
  // Like ReadSome, but the octets stay in the socket for the next read: waits until at least one
  // octet is there and copies what is there, up to buffer.size().
  asio::awaitable<ReadResult> PeekSome(std::span<std::uint8_t> buffer);
  // Writes every octet of data (or fails). A passed write deadline gives asio::error::timed_out.
  asio::awaitable<std::error_code> WriteAll(std::span<const std::uint8_t> data);

  void SetDeadline(TimePoint at);
  void SetReadDeadline(TimePoint at);
  void SetWriteDeadline(TimePoint at);

  // Closes the socket; waiting operations end with operation_aborted. Safe to call twice.
  void Close();
  bool IsOpen() const { return socket_.is_open(); }

  // "ip:port", "[ipv6]:port" (IPv4-mapped IPv6 addresses shown as IPv4); empty when unknown.
  std::string RemoteAddress() const;
  std::string LocalAddress() const;

  asio::ip::tcp::socket& Socket() noexcept { return socket_; }

 private:
  struct Deadlines;  // shared with the timer handlers, which may run after the Conn is gone
  struct Side;

  static void Arm(asio::steady_timer& timer, const std::shared_ptr<Side>& side, TimePoint at);

  asio::ip::tcp::socket socket_;
  asio::steady_timer readTimer_;
  asio::steady_timer writeTimer_;
  std::shared_ptr<Deadlines> deadlines_;
};

}  // namespace qor::net
