/*
 * Probes a port by opening a real listening socket on it and closing it at once. The choice tries
 * the stored port first, then walks the range in a circle until a port passes.
 */
#include "common/api_port.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "storage/local_storage.h"

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcApiPort, "qor.app.api_port")

bool canListen(in_addr_t address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // SO_REUSEADDR only: with SO_REUSEPORT a second listener could share a port that is taken.
  const int on = 1;
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(static_cast<uint16_t>(port));
  socketAddress.sin_addr.s_addr = htonl(address);
  // listen has to succeed as well: on Linux two sockets with SO_REUSEADDR can both bind a port
  // while neither listens.
  const bool free =
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
      ::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0 &&
      ::listen(fd, 1) == 0;
  ::close(fd);
  return free;
}

}  // namespace

bool apiPortIsFree(int port) {
  return canListen(INADDR_ANY, port) && canListen(INADDR_LOOPBACK, port);
}

int chooseApiPort(LocalStorage& storage, const std::function<bool(int port)>& isFree) {
  const std::optional<int> last = storage.getApiPort();
  if (last && isFree(*last)) return *last;

  constexpr int count = kApiPortLast - kApiPortFirst + 1;
  const int start = static_cast<int>(QRandomGenerator::global()->bounded(count));
  for (int step = 0; step < count; ++step) {
    // The remainder wraps the walk: with start 998, step 3 gives 1001 % 1000 = 1, so port 9001.
    const int port = kApiPortFirst + (start + step) % count;
    // The last port already failed its probe above; an empty last equals no port.
    if (port == last || !isFree(port)) continue;
    storage.saveApiPort(port);
    return port;
  }
  qCWarning(lcApiPort) << "no free port in" << kApiPortFirst << "to" << kApiPortLast;
  // Nothing is stored on this path, so the storage keeps what it held.
  return last.value_or(kApiPortFirst + start);
}

}  // namespace qor::app
