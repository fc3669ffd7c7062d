/*
 * Listens on the configured ports and serves the connections with coroutines on a single
 * io_context. Bind has to come before Start, since Start launches one accept loop per bound port
 * and then the thread that runs them. Accept hands each socket to a Serve coroutine of its own,
 * which looks at the first octet to choose the protocol. Stop halts the context and waits for the
 * thread.
 */
#include "upstream/upstream_server.h"

#include <iostream>

#include "upstream/buffered_stream.h"
#include "upstream/http_upstream.h"
#include "upstream/socks5_upstream.h"

namespace provsim {

UpstreamServer::~UpstreamServer() { Stop(); }

qor::Error UpstreamServer::Bind(const std::string& host, const std::vector<std::uint16_t>& ports) {
  asio::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) return qor::Error("bad upstream host " + host);
  for (const std::uint16_t port : ports) {
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    const tcp::endpoint endpoint(address, port);
    // Each step runs only if the one before it succeeded, so ec still holds the first failure when
    // the message is built.
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return qor::Error("cannot listen on " + host + ":" + std::to_string(port) + " (" + ec.message() + ")");
    acceptors_.push_back(std::move(acceptor));
  }
  return {};
}

std::vector<std::string> UpstreamServer::Addresses() const {
  std::vector<std::string> addresses;
  for (const auto& acceptor : acceptors_) {
    // Asking the socket gives the real port number even when Bind was given 0.
    const auto endpoint = acceptor->local_endpoint();
    addresses.push_back(endpoint.address().to_string() + ":" + std::to_string(endpoint.port()));
  }
  return addresses;
}

void UpstreamServer::Start() {
  // The loops are queued before run() is called, because run() returns at once when there is no
  // work.
  for (auto& acceptor : acceptors_) asio::co_spawn(io_, Accept(*acceptor), asio::detached);
  thread_ = std::thread([this] { io_.run(); });
}

void UpstreamServer::Stop() {
  // A second call, or one without Start, does nothing, so the destructor can call Stop after an
  // explicit one.
  if (!thread_.joinable()) return;
  io_.stop();
  thread_.join();
}

awaitable<void> UpstreamServer::Accept(tcp::acceptor& acceptor) {
  const auto executor = co_await asio::this_coro::executor;
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(kUseTuple);
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of descriptors, say: wait a little rather than spin.
      std::cerr << "provider-sim: upstream accept failed: " << ec.message() << '\n';
      asio::steady_timer pause(executor, std::chrono::milliseconds(100));
      co_await pause.async_wait(kUseTuple);
      continue;
    }
    // Spawned rather than awaited, so the loop can go on to the next client. An exception ends
    // only this connection and is logged.
    asio::co_spawn(executor, Serve(std::move(socket)), [](std::exception_ptr fault) {
      if (!fault) return;
      try {
        std::rethrow_exception(fault);
      } catch (const std::exception& e) {
        std::cerr << "provider-sim: upstream connection failed: " << e.what() << '\n';
      } catch (...) {
        std::cerr << "provider-sim: upstream connection failed\n";
      }
    });
  }
}

awaitable<void> UpstreamServer::Serve(tcp::socket socket) {
  asio::error_code ec;
  // Read before the move below, which takes the connection out of socket.
  const std::uint16_t port = socket.local_endpoint(ec).port();
  BufferedStream client(std::move(socket));
  // The protocol choice looks at the first octet, so something must have been read by then.
  if (co_await client.Fill(DeadlineIn(kMessageTimeout))) co_return;
  if (client.Pending().front() == 0x05) {
    co_await ServeSocks5Client(client, port, context_);
  } else {
    co_await ServeHttpClient(client, port, context_);
  }
}

}  // namespace provsim
