#pragma once
// Whether something accepts TCP connections on a loopback port (the core's control API, say).

#include <QTcpSocket>

namespace qor::test {

inline bool portAnswers(int port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  return socket.waitForConnected(500);
}

}  // namespace qor::test
