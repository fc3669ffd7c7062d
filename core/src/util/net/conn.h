#pragma once
// A TCP connection with deadlines in the manner of a Go net.Conn.
//
// A deadline is an absolute time after which reads (or writes) fail with a timeout instead of
// waiting; the zero time point (kNoDeadline) clears it. A deadline also ends an operation that is
// already waiting when it passes, and moving a deadline while an operation waits takes effect at
// once, up to one DeadlineWatch period late. Setting or moving a deadline costs no system call
// while the context's watch ticks, and reads and writes without deadlines cost nothing beyond the
// socket operation itself.
//
// A Conn belongs to one connection task: use it from the thread (or strand) of its socket's
// executor only. Only one read and one write may be outstanding at a time, and a Conn is moved only
// while none is.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/net/conn_registry.h"
#include "util/net/deadline_watch.h"

namespace qor::net {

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
  // An accepted connection whose peer accept has reported.
  Conn(asio::ip::tcp::socket socket, const asio::ip::tcp::endpoint& remote);
  ~Conn();
  Conn(Conn&& other) noexcept;
  Conn& operator=(Conn&&) = delete;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // One read of at most buffer.size() octets. A passed read deadline gives asio::error::timed_out;
  // the end of the peer's stream gives asio::error::eof. Octets put back by Unread come first.
  asio::awaitable<ReadResult> ReadSome(std::span<std::uint8_t> buffer);
  // Puts octets back in front of the stream, for a reader that took more than its part in one
  // read: the next reads (ReadSome, TakeUnread) give them before anything still in the socket.
  void Unread(std::span<const std::uint8_t> octets);
  // Moves up to buffer.size() put-back octets into buffer and says how many; 0 when none are held.
  // For readers that use the socket directly.
  std::size_t TakeUnread(std::span<std::uint8_t> buffer);
  bool HasUnread() const { return !unread_.empty(); }
  // Writes every octet of data (or fails). A passed write deadline gives asio::error::timed_out.
  asio::awaitable<std::error_code> WriteAll(std::span<const std::uint8_t> data);
  // Connects to endpoint, opening the socket for its protocol first when it is not open, with
  // TCP_NODELAY set. Bound by the write deadline like a write.
  asio::awaitable<std::error_code> Connect(const asio::ip::tcp::endpoint& endpoint);

  void SetDeadline(TimePoint at);
  void SetReadDeadline(TimePoint at);
  void SetWriteDeadline(TimePoint at);

  // Closes the socket; waiting operations end with operation_aborted. Safe to call twice.
  void Close();
  // Lets `registry` end this connection (EndAll) until it is closed. An open socket only.
  void RegisterIn(ConnRegistry& registry);
  bool IsOpen() const { return socket_.is_open(); }

  // "ip:port", "[ipv6]:port" (IPv4-mapped IPv6 addresses shown as IPv4); empty when unknown.
  // The remote address comes from accept, or is asked of the system once, and is then remembered:
  // a connection's peer does not change, and several codecs ask for it.
  std::string RemoteAddress() const;
  std::string LocalAddress() const;

  asio::ip::tcp::socket& Socket() noexcept { return socket_; }

 private:
  using Side = DeadlineWatch::Entry;

  void SetSideDeadline(Side& side, TimePoint at);

  asio::ip::tcp::socket socket_;
  mutable std::optional<asio::ip::tcp::endpoint> remote_;
  std::vector<std::uint8_t> unread_;
  DeadlineWatch* watch_ = nullptr;  // found when the first deadline is set
  Side read_;
  Side write_;
  ConnRegistry::Entry registration_;  // left before the socket closes
};

}  // namespace qor::net
