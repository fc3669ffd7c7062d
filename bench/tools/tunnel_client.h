#pragma once
// The client side of one tunnel through the proxy under test: connect from a chosen loopback
// address, ask for the target by HTTP CONNECT or SOCKS5, then exchange the 100-octet request and
// answer with the target.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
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
};

// The i-th client source address: 127.0.0.2 … 127.0.0.251 in turn, so that TIME_WAIT sockets
// spread over many address pairs.
asio::ip::address SourceAddress(std::size_t i);

// An open tunnel that has carried the request (first octet `mode`) and its answer; none on any
// failure.
asio::awaitable<std::optional<asio::ip::tcp::socket>> OpenTunnel(const TunnelPlan& plan, std::size_t i, char mode);

}  // namespace qor::bench
