#include "support/loopback_ports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <string>

namespace qor::test_support {

namespace {

// A socket closed when it goes out of scope.
class Socket {
 public:
  explicit Socket(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The address stays zero, which is INADDR_ANY, so the bind covers every IPv4 interface. Port 0
// lets the kernel choose.
bool BindV4(const Socket& socket, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether `port` can be bound on every address, IPv4 and IPv6 (dual stack where the machine has
// IPv6, else IPv4 alone).
bool CanBind(int port) {
  Socket v6(AF_INET6);
  if (v6.fd() < 0) return BindV4(Socket(AF_INET), port);
  // With IPV6_V6ONLY off, one bind to the IPv6 wildcard address claims the port for IPv4 as well.
  const int v6only = 0;
  ::setsockopt(v6.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<std::uint16_t>(port));
  return ::bind(v6.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

int FreePort() {
  const Socket probe(AF_INET);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // The kernel picks the port during bind; getsockname is how the choice is learned.
  if (!BindV4(probe, 0) || ::getsockname(probe.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a probe socket");
  }
  return ntohs(address.sin_port);
}

int FreePortRun(int count) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> first(21000, 31000 - count);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int base = first(random);
    bool allFree = true;
    for (int port = base; port < base + count && allFree; ++port) allFree = CanBind(port);
    if (allFree) return base;
  }
  throw std::runtime_error("no run of " + std::to_string(count) + " free ports found");
}

bool CoreCouldListenOn(int port) {
  const Socket probe(AF_INET);
  const int on = 1;
  ::setsockopt(probe.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  return BindV4(probe, port);
}

// The connection is closed on return, so the service under test sees a client that connects and
// sends nothing.
bool Accepts(int port) {
  const Socket client(AF_INET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

AutoPortRangeLock::AutoPortRangeLock() {
  fd_ = ::open("/tmp/qor-api-test-auto-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

AutoPortRangeLock::~AutoPortRangeLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qor::test_support
