#include "util/net/conn.h"

#include <poll.h>
#include <sys/socket.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <algorithm>
#include <cerrno>

#include "util/net_address.h"

namespace qor::net {

namespace {

constexpr auto kAwaitTuple = asio::experimental::as_tuple(asio::use_awaitable);

// An operation ended by its side's deadline reads as a timeout rather than as cancelled.
std::error_code TimeoutOr(const DeadlineWatch::Entry& side, std::error_code ec) {
  return ec == asio::error::operation_aborted && side.Passed() ? asio::error::timed_out : ec;
}

std::error_code LastSystemError() { return {errno, asio::error::get_system_category()}; }

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
  asio::ip::address address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return JoinHostPort(address.to_string(), endpoint.port());
}

// Where a non-blocking connect stands, by one look that does not wait.
enum class ConnectState { Pending, Connected, Failed };

ConnectState LookAtConnect(int fd) {
  pollfd look{fd, POLLOUT, 0};
  if (::poll(&look, 1, 0) != 1) return ConnectState::Pending;
  // A TCP socket is writable only once connected; a refused or reset attempt shows an error or
  // hang-up, whose cause SO_ERROR gives.
  if ((look.revents & (POLLERR | POLLHUP)) != 0) return ConnectState::Failed;
  return (look.revents & POLLOUT) != 0 ? ConnectState::Connected : ConnectState::Pending;
}

std::error_code ConnectError(int fd) {
  int connectError = 0;
  socklen_t length = sizeof connectError;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &connectError, &length) != 0) return LastSystemError();
  return {connectError, asio::error::get_system_category()};
}

}  // namespace

Conn::Conn(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

Conn::Conn(asio::ip::tcp::socket socket, const asio::ip::tcp::endpoint& remote)
    : socket_(std::move(socket)), remote_(remote) {}

Conn::Conn(Conn&& other) noexcept
    : socket_(std::move(other.socket_)),
      remote_(other.remote_),
      unread_(std::move(other.unread_)),
      watch_(other.watch_),
      registration_(std::move(other.registration_)) {
  if (watch_ == nullptr) return;
  watch_->Transfer(other.read_, read_);
  watch_->Transfer(other.write_, write_);
  other.watch_ = nullptr;
}

Conn::~Conn() {
  registration_.Release();
  if (watch_ != nullptr) watch_->Unlink(read_, write_);
}

void Conn::SetSideDeadline(Side& side, TimePoint at) {
  if (watch_ == nullptr) {
    if (at == kNoDeadline) return;  // nothing was ever set
    watch_ = &DeadlineWatch::Of(socket_.get_executor());
  }
  watch_->Set(side, at, socket_.get_executor());
}

void Conn::SetReadDeadline(TimePoint at) { SetSideDeadline(read_, at); }

void Conn::SetWriteDeadline(TimePoint at) { SetSideDeadline(write_, at); }

void Conn::SetDeadline(TimePoint at) {
  SetReadDeadline(at);
  SetWriteDeadline(at);
}

asio::awaitable<ReadResult> Conn::ReadSome(std::span<std::uint8_t> buffer) {
  if (read_.Passed()) co_return ReadResult{0, asio::error::timed_out};
  if (!unread_.empty()) co_return ReadResult{TakeUnread(buffer), {}};
  auto [ec, n] = co_await socket_.async_read_some(asio::buffer(buffer.data(), buffer.size()),
                                                  asio::bind_cancellation_slot(read_.Slot(), kAwaitTuple));
  co_return ReadResult{n, TimeoutOr(read_, ec)};
}

void Conn::Unread(std::span<const std::uint8_t> octets) {
  unread_.insert(unread_.begin(), octets.begin(), octets.end());
}

std::size_t Conn::TakeUnread(std::span<std::uint8_t> buffer) {
  const std::size_t n = std::min(buffer.size(), unread_.size());
  std::copy_n(unread_.begin(), n, buffer.begin());
  unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(n));
  if (unread_.empty()) unread_.shrink_to_fit();  // a long-lived connection keeps no spare block
  return n;
}

asio::awaitable<std::error_code> Conn::WriteAll(std::span<const std::uint8_t> data) {
  if (write_.Passed()) co_return asio::error::timed_out;
  auto [ec, n] = co_await asio::async_write(socket_, asio::buffer(data.data(), data.size()),
                                            asio::bind_cancellation_slot(write_.Slot(), kAwaitTuple));
  (void)n;
  co_return TimeoutOr(write_, ec);
}

asio::awaitable<std::error_code> Conn::Connect(const asio::ip::tcp::endpoint& endpoint) {
  if (write_.Passed()) co_return asio::error::timed_out;
  std::error_code ec;
  if (!socket_.is_open()) socket_.open(endpoint.protocol(), ec);
  if (!ec) socket_.native_non_blocking(true, ec);
  if (ec) co_return ec;
  // Octets are passed on as they arrive: Nagle would hold a small write back for an ACK. Without
  // it the connection still works, only slower to answer.
  std::error_code noDelayError;
  socket_.set_option(asio::ip::tcp::no_delay(true), noDelayError);
  // Asio's own connect always goes through the event loop and then polls once more. With a near
  // peer (loopback, the LAN) the handshake has usually ended by the time connect returns: one look
  // settles it, and only an attempt still under way waits for writability.
  const int fd = socket_.native_handle();
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) co_return std::error_code();
  if (errno != EINPROGRESS && errno != EINTR) co_return LastSystemError();
  const ConnectState state = LookAtConnect(fd);
  if (state == ConnectState::Connected) co_return std::error_code();
  if (state == ConnectState::Pending) {
    auto [waitError] = co_await socket_.async_wait(asio::socket_base::wait_write,
                                                   asio::bind_cancellation_slot(write_.Slot(), kAwaitTuple));
    if (waitError) co_return TimeoutOr(write_, waitError);
  }
  co_return ConnectError(fd);
}

void Conn::Close() {
  registration_.Release();
  std::error_code ignored;
  socket_.close(ignored);
  if (watch_ != nullptr) watch_->Unlink(read_, write_);
}

void Conn::RegisterIn(ConnRegistry& registry) {
  if (socket_.is_open()) registration_ = registry.Add(socket_.native_handle());
}

std::string Conn::RemoteAddress() const {
  if (!remote_) {
    std::error_code ec;
    const auto endpoint = socket_.remote_endpoint(ec);
    if (ec) return std::string();
    remote_ = endpoint;
  }
  return EndpointText(*remote_);
}

std::string Conn::LocalAddress() const {
  std::error_code ec;
  const auto endpoint = socket_.local_endpoint(ec);
  return ec ? std::string() : EndpointText(endpoint);
}

}  // namespace qor::net
