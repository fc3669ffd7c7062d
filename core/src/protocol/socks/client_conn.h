#pragma once
// The SOCKS5 client that prepares a connection to an upstream proxy: greeting, optional
// user/password sub-negotiation, CONNECT. Each step runs under a deadline of now + timeout,
// cleared after the step succeeds. Nothing is closed here: the dialer owns the connection.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <string>

#include "util/error.h"
#include "util/net/conn.h"

namespace qor::socks {

class ClientConn {
 public:
  // addr: the destination "host:port" the proxy is asked to reach.
  ClientConn(net::Conn& conn, std::string network, net::Clock::duration timeout, std::string user, std::string password,
             std::string addr);

  // The whole exchange; success means the connection now carries the tunnel to addr.
  asio::awaitable<Error> Handshake();

 private:
  // Greeting and authentication only.
  asio::awaitable<Error> handshake();
  asio::awaitable<Error> connect(const std::string& host, std::uint16_t port);
  asio::awaitable<Error> write(std::span<const std::uint8_t> message, const char* what);
  asio::awaitable<Error> read(std::span<std::uint8_t> buffer, const char* what);

  std::string user;
  std::string password;
  net::Conn* conn;
  net::Clock::duration timeout;
  std::string addr;
  std::string network;
};

ClientConn NewClientConn(net::Conn& conn, std::string network, net::Clock::duration timeout, std::string user,
                         std::string password, std::string addr);

}  // namespace qor::socks
