#include "util/net/conn.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "util/net_address.h"

namespace qor::net {

namespace {

constexpr auto kAwaitTuple = asio::experimental::as_tuple(asio::use_awaitable);

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
  asio::ip::address address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return JoinHostPort(address.to_string(), endpoint.port());
}

}  // namespace

// One direction's deadline and the signal that cancels its waiting operation.
struct Conn::Side {
  TimePoint at = kNoDeadline;
  asio::cancellation_signal cancel;

  bool Passed() const { return at != kNoDeadline && Clock::now() >= at; }
};

struct Conn::Deadlines {
  Side read;
  Side write;
};

Conn::Conn(asio::ip::tcp::socket socket)
    : socket_(std::move(socket)),
      readTimer_(socket_.get_executor()),
      writeTimer_(socket_.get_executor()),
      deadlines_(std::make_shared<Deadlines>()) {}

Conn::~Conn() {
  if (!deadlines_) return;  // moved from
  readTimer_.cancel();
  writeTimer_.cancel();
}

void Conn::Arm(asio::steady_timer& timer, const std::shared_ptr<Side>& side, TimePoint at) {
  side->at = at;
  timer.cancel();
  if (at == kNoDeadline) return;
  timer.expires_at(at);
  timer.async_wait([side](std::error_code ec) {
    // A handler already queued when the deadline moved finds it not yet passed and does nothing.
    if (!ec && side->Passed()) side->cancel.emit(asio::cancellation_type::terminal);
  });
}

void Conn::SetReadDeadline(TimePoint at) {
  Arm(readTimer_, std::shared_ptr<Side>(deadlines_, &deadlines_->read), at);
}

void Conn::SetWriteDeadline(TimePoint at) {
  Arm(writeTimer_, std::shared_ptr<Side>(deadlines_, &deadlines_->write), at);
}

void Conn::SetDeadline(TimePoint at) {
  SetReadDeadline(at);
  SetWriteDeadline(at);
}

asio::awaitable<ReadResult> Conn::ReadSome(std::span<std::uint8_t> buffer) {
  Side& side = deadlines_->read;
  if (side.Passed()) co_return ReadResult{0, asio::error::timed_out};
  auto [ec, n] = co_await socket_.async_read_some(
      asio::buffer(buffer.data(), buffer.size()),
      asio::bind_cancellation_slot(side.cancel.slot(), kAwaitTuple));
  if (ec == asio::error::operation_aborted && side.Passed()) ec = asio::error::timed_out;
  co_return ReadResult{n, ec};
}

asio::awaitable<ReadResult> Conn::PeekSome(std::span<std::uint8_t> buffer) {
  Side& side = deadlines_->read;
  if (side.Passed()) co_return ReadResult{0, asio::error::timed_out};
  auto [ec, n] = co_await socket_.async_receive(
      asio::buffer(buffer.data(), buffer.size()), asio::socket_base::message_peek,
      asio::bind_cancellation_slot(side.cancel.slot(), kAwaitTuple));
  if (ec == asio::error::operation_aborted && side.Passed()) ec = asio::error::timed_out;
  co_return ReadResult{n, ec};
}

asio::awaitable<std::error_code> Conn::WriteAll(std::span<const std::uint8_t> data) {
  Side& side = deadlines_->write;
  if (side.Passed()) co_return asio::error::timed_out;
  auto [ec, n] = co_await asio::async_write(
      socket_, asio::buffer(data.data(), data.size()),
      asio::bind_cancellation_slot(side.cancel.slot(), kAwaitTuple));
  (void)n;
  if (ec == asio::error::operation_aborted && side.Passed()) ec = asio::error::timed_out;
  co_return ec;
}

void Conn::Close() {
  std::error_code ignored;
  socket_.close(ignored);
  readTimer_.cancel();
  writeTimer_.cancel();
}

std::string Conn::RemoteAddress() const {
  std::error_code ec;
  const auto endpoint = socket_.remote_endpoint(ec);
  return ec ? std::string() : EndpointText(endpoint);
}

std::string Conn::LocalAddress() const {
  std::error_code ec;
  const auto endpoint = socket_.local_endpoint(ec);
  return ec ? std::string() : EndpointText(endpoint);
}

}  // namespace qor::net
