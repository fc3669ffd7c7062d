/*
 * A small blocking HTTP client for a service on the loopback address. Each request opens its own
 * connection, sends one GET, reads until the server closes and then splits the text into status
 * and body. A failure at any stage gives a default answer with only the time filled in, so callers
 * judge by the answer and not by an exception.
 */
#include "api_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qor::soak {

namespace {

// A connected socket with 10-second send and receive limits; -1 when there is none.
int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The limit holds for each single send or receive, so a response that keeps trickling in can
  // take longer in all.
  const timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise SIGPIPE
    // would end the process. A send may take only part of the data, so the loop goes on with the
    // rest.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Everything up to the server's end; false on an error or time-out first.
bool ReceiveAll(int fd, std::string& into) {
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the server has closed its side. Get asks for that with "Connection: close", and
    // without it this loop would wait for the time-out.
    if (n == 0) return true;
    if (n < 0) return false;
    into.append(chunk, static_cast<std::size_t>(n));
  }
}

ApiAnswer Parse(const std::string& response) {
  ApiAnswer answer;
  const std::size_t headEnd = response.find("\r\n\r\n");
  if (response.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return answer;
  // The status starts after the 9 characters of "HTTP/1.1 ", and atoi stops at the space behind
  // it: "HTTP/1.1 200 OK" gives 200.
  answer.status = std::atoi(response.c_str() + 9);
  answer.body = response.substr(headEnd + 4);
  return answer;
}

}  // namespace

bool ApiAnswer::Succeeded() const {
  const nlohmann::json envelope = Envelope();
  // The object check must come before value(), which throws on any other kind of JSON.
  return status == 200 && envelope.is_object() && envelope.value("code", 0) == 1;
}

// With exceptions off, a body that is not JSON gives a discarded value, which is not an object.
nlohmann::json ApiAnswer::Envelope() const { return nlohmann::json::parse(body, nullptr, false); }

ApiAnswer ApiClient::Get(const std::string& target) const {
  const auto start = std::chrono::steady_clock::now();
  std::string response;
  const int fd = Connect(port_);
  const bool answered = fd >= 0 &&
                        SendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                        "\r\nConnection: close\r\n\r\n") &&
                        ReceiveAll(fd, response);
  if (fd >= 0) ::close(fd);
  ApiAnswer answer = answered ? Parse(response) : ApiAnswer{};
  // Covers connecting, sending, receiving and parsing, and is set for failed requests too.
  answer.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return answer;
}

std::string QueryValue(std::string_view text) {
  static constexpr std::string_view kUnreserved = "-_.~";
  std::string out;
  // The unsigned type matters: isalnum is undefined for negative values, and %02X needs a byte
  // from 0 to 255. "a b" becomes "a%20b".
  for (const unsigned char c : text) {
    if (std::isalnum(c) || kUnreserved.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
      continue;
    }
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += escaped;
  }
  return out;
}

}  // namespace qor::soak
