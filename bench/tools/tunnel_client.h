#pragma once
// The client side of one tunnel through the proxy under test: connect from a chosen loopback
// address, ask for the target by HTTP CONNECT or SOCKS5, then exchange the 100-octet request and
// answer with the target. Also plain-HTTP requests on a kept-alive proxy connection.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <optional>
#include <string>

namespace qor::bench {

enum class ClientKind { Connect, ConnectWithAuth, Socks5 };

struct TunnelPlan {
  asio::ip::tcp::endpoint proxy;
  asio::ip::tcp::endpoint target;
  ClientKind kind = ClientKind::Connect;
  std::string user = "bench";
  std::string password = "bench";
  // Above zero: a slow client, which sends its head one octet at a time, this far apart.
  std::chrono::milliseconds headOctetGap{0};
  // Bulk tunnels: the size of each read or write the applications at both ends make.
  std::size_t step = 256 * 1024;
};

// How the proxy answered a request for a tunnel.
struct HandshakeResult {
  bool open = false;
  int httpStatus = 0;   // HTTP CONNECT: the answer's status, 0 when none came
  int socksReply = -1;  // SOCKS5: the reply code to CONNECT, -1 when none came
  std::string early;    // tunnel octets that arrived with the answer
};

// The i-th client source address: 127.0.0.2 … 127.0.0.251 in turn, so that TIME_WAIT sockets
// spread over many address pairs.
asio::ip::address SourceAddress(std::size_t i);

// A connection to the proxy from the i-th source address, Nagle off; none on failure, with the
// reason in `error` when one is given.
asio::awaitable<std::optional<asio::ip::tcp::socket>> ConnectToProxy(const TunnelPlan& plan, std::size_t i,
                                                                     std::error_code* error = nullptr);

// One plain-HTTP request on a kept-alive proxy connection, "GET http://target/r" (with the plan's
// login for ConnectWithAuth), and its whole answer, which must be 200 with a Content-Length body.
// `pending` keeps octets read past the answer. False on any failure.
asio::awaitable<bool> PlainRequest(asio::ip::tcp::socket& socket, const TunnelPlan& plan, std::string& pending);

// Asks the proxy for the plan's target over a connected socket, by HTTP CONNECT or SOCKS5.
asio::awaitable<HandshakeResult> Handshake(asio::ip::tcp::socket& socket, const TunnelPlan& plan);

// An open tunnel that has carried the request (first octet `mode`, then the plan's step) and its
// answer; none on any failure.
asio::awaitable<std::optional<asio::ip::tcp::socket>> OpenTunnel(const TunnelPlan& plan, std::size_t i, char mode);

}  // namespace qor::bench
