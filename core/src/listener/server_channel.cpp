#include "listener/server_channel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <utility>

#include "logging/log.h"
#include "util/io_pool.h"
#include "util/net_address.h"
#include "util/stack_trace.h"

namespace qor::Proxy {

namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

std::string ExceptionText(const std::exception_ptr& fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown fault";
  }
}

// Running out of descriptors or memory passes; the port must not die of it.
bool IsTransientAcceptError(const std::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == std::errc::too_many_files_open_in_system ||
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory || ec == asio::error::connection_aborted;
}

Error SystemError(int number) { return Error(std::error_code(number, std::system_category()).message()); }

// The socket is made listening before the acceptor takes it: registered with the I/O thread's
// poller while still unbound, a socket reports a hang-up and wakes that thread, once per port.
Error ListenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, bool dual_stack) {
  const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return SystemError(errno);
  const auto fail = [fd] {
    const int number = errno;
    ::close(fd);
    return SystemError(number);
  };
  const int on = 1;
  const int v6only = dual_stack ? 0 : 1;
  if (endpoint.address().is_v6() && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only) != 0) {
    return fail();
  }
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return fail();
  // Accepted connections inherit it (Linux): a proxy passes octets on as they arrive, and holding
  // a small segment back for the peer's ACK (Nagle) only delays the other side's protocol. Without
  // it the port still works, only slower to answer.
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::bind(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) return fail();
  if (::listen(fd, asio::socket_base::max_listen_connections) != 0) return fail();
  std::error_code ec;
  acceptor.assign(endpoint.protocol(), fd, ec);
  if (ec) {
    ::close(fd);
    return Error(ec.message());
  }
  return {};
}

Result<std::shared_ptr<tcp::acceptor>> Listen(asio::io_context& io, const std::string& ip, std::int64_t port) {
  Result<tcp::endpoint> endpoint = ListenEndpoint(ip, port);
  if (endpoint.err) return {nullptr, endpoint.err};
  auto acceptor = std::make_shared<tcp::acceptor>(io);
  const bool dual_stack = IsWildcardV4(ip);
  Error err = ListenOn(*acceptor, endpoint.value, dual_stack);
  if (err && dual_stack &&
      err.Text() == asio::error::make_error_code(asio::error::address_family_not_supported).message()) {
    // No IPv6 on this host: the wildcard IPv4 address alone.
    err = ListenOn(*acceptor, tcp::endpoint(tcp::v4(), endpoint.value.port()), false);
  }
  if (err) return {nullptr, Error("listen tcp " + JoinHostPort(ip, port) + ": " + err.Text())};
  return {acceptor, {}};
}

}  // namespace

ServerChannel::ServerChannel(std::string ip, std::int64_t index, std::int64_t port,
                             std::shared_ptr<const ItemConfig> item, AcceptErrorHandler on_accept_error)
    : ip_(std::move(ip)),
      index_(index),
      port_(port),
      on_accept_error_(std::move(on_accept_error)),
      item_(std::move(item)),
      session_(item_->Session) {}

ServerChannel::~ServerChannel() = default;

Error ServerChannel::ListenTCP(ConnectionHandler handler) {
  asio::io_context& io = IoPool::Shared().Next();
  Result<std::shared_ptr<tcp::acceptor>> listened = Listen(io, ip_, port_);
  if (listened.err) return listened.err;
  bool retired = false;
  {
    std::lock_guard lock(mu_);
    retired = retired_;
    if (!retired) {
      listener_ = listened.value;
      listener_io_ = &io;
      is_closed_ = false;
      handler_ = std::move(handler);
      if (!backoff_) backoff_ = std::make_unique<asio::steady_timer>(io);
    }
  }
  if (retired) {
    // Retired while listening: nothing accepts on it yet, so the socket may close here.
    std::error_code ignored;
    listened.value->close(ignored);
    return Error("listener port is unavailable");
  }
  // Started here rather than posted to the listener's thread: no wake-up of that thread per port,
  // which is most of the cost of opening many ports at once.
  AcceptNext(listened.value);
  return {};
}

// A plain completion handler rather than a coroutine: an idle port then holds one small pending
// accept, not a coroutine frame and its stack of awaitables.
void ServerChannel::AcceptNext(std::shared_ptr<tcp::acceptor> listener) {
  // The lock keeps this start apart from a Close on the listener's thread; the completion never
  // runs inside async_accept, so it cannot wait for the lock held here.
  std::lock_guard lock(mu_);
  if (is_closed_ || listener_ != listener) return;
  tcp::acceptor& acceptor = *listener;
  acceptor.async_accept(peer_, [self = shared_from_this(), listener = std::move(listener)](
                                   const std::error_code& ec, tcp::socket connection) mutable {
    self->Accepted(std::move(listener), ec, std::move(connection));
  });
}

bool ServerChannel::StillListening(const tcp::acceptor& listener) const {
  std::lock_guard lock(mu_);
  return !is_closed_ && listener_.get() == &listener && listener.is_open();
}

void ServerChannel::Accepted(std::shared_ptr<tcp::acceptor> listener, const std::error_code& ec,
                             tcp::socket connection) {
  if (ec) {
    if (!StillListening(*listener)) {
      // A port closed on purpose (its proxy deleted, the account signed out) is no error.
      if (ec != asio::error::operation_aborted) on_accept_error_(Error(ec.message()));
      return;
    }
    if (!in_error_burst_) on_accept_error_(Error(ec.message()));
    in_error_burst_ = true;
    // Leave the pending connection in the backlog and try again shortly.
    backoff_->expires_after(IsTransientAcceptError(ec) ? 100ms : 1s);
    backoff_->async_wait([self = shared_from_this(), listener = std::move(listener)](const std::error_code&) {
      self->AcceptNext(listener);
    });
    return;
  }
  in_error_burst_ = false;
  // A connection stays on its port's thread: handing it to another thread costs a wake-up per
  // connection, and ports are already spread over the threads.
  auto executor = connection.get_executor();
  ConnectionHandler handler;
  ItemConfig item;
  {
    std::lock_guard lock(mu_);
    handler = handler_;
    item = *item_;
    item.Session = session_;
  }
  try {
    asio::co_spawn(executor, handler(net::Conn(std::move(connection), peer_), std::move(item)),
                   [](std::exception_ptr fault) {
                     if (!fault) return;
                     LOG_ERROR("【AcceptTCP】tcp connection handler crashed , err : %s , \ntrace:%s",
                               ExceptionText(fault), CurrentStackTrace());
                   });
  } catch (...) {
    // The loop itself failed: the port stops accepting, the process carries on.
    LOG_ERROR("【ListenTCP】 crashed , err : %s , \ntrace:%s", ExceptionText(std::current_exception()),
              CurrentStackTrace());
    return;
  }
  AcceptNext(std::move(listener));
}

void ServerChannel::Close() { CloseTogether({shared_from_this()}, false); }

void ServerChannel::CloseTogether(const std::vector<std::shared_ptr<ServerChannel>>& channels, bool retire) {
  // Each acceptor belongs to its I/O thread: it is closed there, one batch per thread.
  using Closing = std::pair<std::shared_ptr<ServerChannel>, std::shared_ptr<tcp::acceptor>>;
  std::map<asio::io_context*, std::vector<Closing>> byThread;
  for (const auto& channel : channels) {
    std::lock_guard lock(channel->mu_);
    if (retire) channel->retired_ = true;
    if (!channel->listener_) continue;
    channel->is_closed_ = true;
    byThread[channel->listener_io_].emplace_back(channel, channel->listener_);
  }
  const auto closeAll = [](const std::vector<Closing>& closing) {
    for (const auto& [channel, acceptor] : closing) {
      // Under the channel's lock: an accept may be starting from another thread.
      std::lock_guard lock(channel->mu_);
      std::error_code ignored;
      acceptor->close(ignored);
    }
  };
  try {
    std::vector<std::future<void>> closed;
    for (const auto& [io, closing] : byThread) {
      auto executor = io->get_executor();
      if (executor.running_in_this_thread()) {
        closeAll(closing);
        continue;
      }
      auto done = std::make_shared<std::promise<void>>();
      closed.push_back(done->get_future());
      asio::post(executor, [closeAll, closing, done] {
        closeAll(closing);
        done->set_value();
      });
    }
    for (auto& one : closed) one.wait();
  } catch (const std::exception& e) {
    LOG_ERROR("close crashed :\n%s\n%s", e.what(), CurrentStackTrace());
  }
}

bool ServerChannel::IsClosed() const {
  std::lock_guard lock(mu_);
  return is_closed_;
}

bool ServerChannel::IsListening() const {
  std::lock_guard lock(mu_);
  // Both tests are needed, because Close leaves listener_ set and only raises the flag.
  return listener_ != nullptr && !is_closed_;
}

ItemConfig ServerChannel::CopyItemConfig() const {
  std::lock_guard lock(mu_);
  ItemConfig item = *item_;
  item.Session = session_;
  return item;
}

void ServerChannel::SetItemConfig(std::shared_ptr<const ItemConfig> item) {
  std::lock_guard lock(mu_);
  item_ = std::move(item);
  session_ = item_->Session;
}

void ServerChannel::IncrementSession() {
  std::lock_guard lock(mu_);
  ++session_;
}

}  // namespace qor::Proxy
