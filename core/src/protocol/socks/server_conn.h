#pragma once
// The server side of SOCKS5 on a proxy port: method negotiation, user/password sub-negotiation,
// client validation and the request. Only CONNECT is served, and its success reply goes out
// before any upstream connection exists. The codec writes its refusals but never closes the
// connection or logs: the caller does both.

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/inteface/user_auth.h"
#include "protocol/socks/methods_request.h"
#include "protocol/socks/request.h"
#include "util/error.h"
#include "util/net/conn.h"

namespace qor::socks {

class ServerConn {
 public:
  // header: octets the caller has already read from conn (the greeting), possibly empty.
  ServerConn(net::Conn& conn, net::Clock::duration timeout, inteface::BasicAuthInterface& auth,
             std::vector<std::uint8_t> header);

  // Runs the whole exchange. Success means the client asked for CONNECT and has been told
  // "success"; Target and ClientAuth are then filled. Every step runs under a deadline of
  // now + timeout, cleared after the step whether it succeeded or not.
  asio::awaitable<Error> Handshake();

  const std::string& Target() const { return target; }
  const inteface::Auth& ClientAuth() const { return clientAuth; }
  std::uint8_t Method() const { return method; }

 private:
  asio::awaitable<Error> negotiateMethod(const std::string& clientIp);
  asio::awaitable<Error> authenticate(const std::string& remote, const std::string& clientIp);
  asio::awaitable<std::error_code> answerAuth(bool accepted);
  asio::awaitable<Result<Request>> readRequest();
  asio::awaitable<Error> answerCommand(const Request& request, const std::string& remote);
  asio::awaitable<void> refuseMethods();
  void setReadDeadline();

  std::string target;
  std::string user;
  std::string password;
  net::Conn* conn;
  net::Clock::duration timeout;
  inteface::BasicAuthInterface* auth;
  std::vector<std::uint8_t> header;
  MethodsRequest greeting;
  std::uint8_t method = Method_NO_AUTH;
  std::uint8_t cmd = 0;
  std::uint8_t reserve = 0;
  std::uint8_t addressType = 0;
  std::string dstAddr;
  std::string dstPort;
  std::string dstHost;
  inteface::Auth clientAuth;
};

ServerConn NewServerConn(net::Conn& conn, net::Clock::duration timeout, inteface::BasicAuthInterface& auth,
                         std::vector<std::uint8_t> header);

}  // namespace qor::socks
