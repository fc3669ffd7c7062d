#include "listener/server_channel.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <exception>
#include <future>
#include <map>

#include "logging/log.h"
#include "util/io_pool.h"
#include "util/net_address.h"
#include "util/stack_trace.h"

namespace qor::Proxy {

namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;
constexpr auto as_tuple_awaitable = asio::experimental::as_tuple(asio::use_awaitable);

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
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == asio::error::connection_aborted;
}

Error ListenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, bool dual_stack) {
  std::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec && endpoint.address().is_v6()) acceptor.set_option(asio::ip::v6_only(!dual_stack), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  // Accepted connections inherit it (Linux): a proxy passes octets on as they arrive, and holding
  // a small segment back for the peer's ACK (Nagle) only delays the other side's protocol. Without
  // it the port still works, only slower to answer.
  std::error_code noDelayError;
  if (!ec) acceptor.set_option(tcp::no_delay(true), noDelayError);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::error_code ignored;
    acceptor.close(ignored);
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
  if (err && dual_stack && err.Text() == asio::error::make_error_code(asio::error::address_family_not_supported).message()) {
    // No IPv6 on this host: the wildcard IPv4 address alone.
    err = ListenOn(*acceptor, tcp::endpoint(tcp::v4(), endpoint.value.port()), false);
  }
  if (err) return {nullptr, Error("listen tcp " + JoinHostPort(ip, port) + ": " + err.Text())};
  return {acceptor, {}};
}

}  // namespace

ServerChannel::ServerChannel(std::string ip, std::int64_t index, std::int64_t port, ItemConfig item,
                             AcceptErrorHandler on_accept_error)
    : ip_(std::move(ip)), index_(index), port_(port), on_accept_error_(std::move(on_accept_error)),
      item_(std::move(item)) {}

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
    }
  }
  if (retired) {
    // Retired while listening: no accept task has started, so the socket may close here.
    std::error_code ignored;
    listened.value->close(ignored);
    return Error("listener port is unavailable");
  }
  StartAcceptTask(std::move(handler));
  return {};
}

void ServerChannel::StartAcceptTask(ConnectionHandler handler) {
  std::shared_ptr<tcp::acceptor> acceptor;
  {
    std::lock_guard lock(mu_);
    acceptor = listener_;
  }
  auto accept_loop = [](std::shared_ptr<ServerChannel> self, std::shared_ptr<tcp::acceptor> listener,
                        ConnectionHandler on_connection) -> asio::awaitable<void> {
    asio::steady_timer backoff(listener->get_executor());
    bool in_error_burst = false;
    tcp::endpoint peer;
    for (;;) {
      // A connection stays on its port's thread: handing it to another thread costs a wake-up
      // per connection, and ports are already spread over the threads.
      auto [ec, connection] = co_await listener->async_accept(peer, as_tuple_awaitable);
      if (ec) {
        if (self->IsClosed() || !listener->is_open()) {
          // A port closed on purpose (its proxy deleted, the account signed out) is no error.
          if (ec != asio::error::operation_aborted) self->on_accept_error_(Error(ec.message()));
          co_return;
        }
        if (!in_error_burst) self->on_accept_error_(Error(ec.message()));
        in_error_burst = true;
        // Leave the pending connection in the backlog and try again shortly.
        backoff.expires_after(IsTransientAcceptError(ec) ? 100ms : 1s);
        co_await backoff.async_wait(as_tuple_awaitable);
        continue;
      }
      in_error_burst = false;
      auto executor = connection.get_executor();
      asio::co_spawn(executor, on_connection(net::Conn(std::move(connection), peer), self->CopyItemConfig()),
                     [](std::exception_ptr fault) {
                       if (!fault) return;
                       LOG_ERROR("【AcceptTCP】tcp connection handler crashed , err : %s , \ntrace:%s",
                                 ExceptionText(fault), CurrentStackTrace());
                     });
    }
  };
  asio::co_spawn(acceptor->get_executor(), accept_loop(shared_from_this(), acceptor, std::move(handler)),
                 [](std::exception_ptr fault) {
                   if (!fault) return;
                   LOG_ERROR("【ListenTCP】 crashed , err : %s , \ntrace:%s", ExceptionText(fault),
                             CurrentStackTrace());
                 });
}

void ServerChannel::Close() { CloseTogether({shared_from_this()}, false); }

void ServerChannel::CloseTogether(const std::vector<std::shared_ptr<ServerChannel>>& channels, bool retire) {
  // Each acceptor belongs to its I/O thread: it is closed there, one batch per thread.
  std::map<asio::io_context*, std::vector<std::shared_ptr<tcp::acceptor>>> byThread;
  for (const auto& channel : channels) {
    std::lock_guard lock(channel->mu_);
    if (retire) channel->retired_ = true;
    if (!channel->listener_) continue;
    channel->is_closed_ = true;
    byThread[channel->listener_io_].push_back(channel->listener_);
  }
  const auto closeAll = [](const std::vector<std::shared_ptr<tcp::acceptor>>& acceptors) {
    for (const auto& acceptor : acceptors) {
      std::error_code ignored;
      acceptor->close(ignored);
    }
  };
  try {
    std::vector<std::future<void>> closed;
    for (const auto& [io, acceptors] : byThread) {
      auto executor = io->get_executor();
      if (executor.running_in_this_thread()) {
        closeAll(acceptors);
        continue;
      }
      auto done = std::make_shared<std::promise<void>>();
      closed.push_back(done->get_future());
      asio::post(executor, [closeAll, acceptors, done] {
        closeAll(acceptors);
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
  return listener_ != nullptr && !is_closed_;
}

ItemConfig ServerChannel::CopyItemConfig() const {
  std::lock_guard lock(mu_);
  return item_;
}

void ServerChannel::SetItemConfig(const ItemConfig& item) {
  std::lock_guard lock(mu_);
  item_ = item;
}

void ServerChannel::IncrementSession() {
  std::lock_guard lock(mu_);
  ++item_.Session;
}

}  // namespace qor::Proxy
