#include "tunnel/io/close_conn.h"

#include <chrono>

namespace qor::io {

void CloseConn(net::Conn* conn) noexcept {
  // A closed connection has nothing left to wait on; setting its deadlines again would only cost.
  if (conn == nullptr || !conn->IsOpen()) return;
  try {
    conn->SetDeadline(net::Clock::now() + std::chrono::milliseconds(1));
    conn->Close();
  } catch (...) {
    // A connection that cannot even be closed has nothing left to give.
  }
}

}  // namespace qor::io
