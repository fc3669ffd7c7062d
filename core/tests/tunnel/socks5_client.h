#pragma once
// A SOCKS5 client for the end-to-end tests, byte by byte as RFC 1928 and 1929 write it.

#include <optional>
#include <string>

#include "test_socket.h"

namespace qor::tunnel_test {

struct Credentials {
  std::string user;
  std::string password;
};

// Greeting (only 0x00, or only 0x02 when credentials are given), the sub-negotiation, and
// CONNECT to a domain name. True when every answer said success.
inline bool Socks5Connect(TestSocket& socket, const std::string& host, int port,
                          const std::optional<Credentials>& credentials = std::nullopt) {
  const char method = credentials ? '\x02' : '\x00';
  if (!socket.Send(std::string{'\x05', '\x01', method})) return false;
  if (socket.ReadExactly(2) != std::string{'\x05', method}) return false;
  if (credentials) {
    std::string message{'\x01', static_cast<char>(credentials->user.size())};
    message += credentials->user;
    message += static_cast<char>(credentials->password.size());
    message += credentials->password;
    if (!socket.Send(message) || socket.ReadExactly(2) != std::string("\x01\x00", 2)) return false;
  }
  std::string request{'\x05', '\x01', '\x00', '\x03', static_cast<char>(host.size())};
  request += host;
  request += static_cast<char>(port >> 8);
  request += static_cast<char>(port & 0xFF);
  if (!socket.Send(request)) return false;
  return socket.ReadExactly(10) == std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
}

// CONNECT through an HTTP proxy; true when the answer is the local 200.
inline bool HttpConnect(TestSocket& socket, const std::string& authority) {
  if (!socket.Send("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n")) return false;
  return socket.ReadUntil("\r\n\r\n") == "HTTP/1.1 200 Connection Established\r\n\r\n";
}

}  // namespace qor::tunnel_test
