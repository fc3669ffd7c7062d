#include "tunnel/tcp_proxy.h"

namespace qor::CommonTcp {

// The connection handler arrives with the tunnelling engine; until then a connection is closed.
asio::awaitable<void> Proxy::handleTunneling(asio::ip::tcp::socket client, qor::Proxy::ItemConfig) {
  std::error_code ignored;
  client.close(ignored);
  co_return;
}

}  // namespace qor::CommonTcp
