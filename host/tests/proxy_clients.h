#pragma once
// Clients of a proxy port as a user's programs are: curl, and a SOCKS5 client that brings
// credentials of its own.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

namespace qor::test {

// curl through a proxy port; its exit code (-1 when it did not end in time; 22 when the answer
// was an HTTP error).
inline int curl(const QStringList& arguments, int timeoutMs = 20000) {
  QProcess process;
  process.start(QStringLiteral("curl"),
                QStringList{"-sf", "-o", "/dev/null", "--max-time", "15"} + arguments);
  if (!process.waitForFinished(timeoutMs)) return -1;
  return process.exitCode();
}

// A SOCKS5 client that offers only user/password, with credentials of its own, which the
// upstream refuses (curl always offers "no authentication" too, and the core then uses the
// account's). True when the page came back.
inline bool pageWithOwnCredentials(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  const auto exchange = [&](const QByteArray& message, qint64 answerSize) {
    socket.write(message);
    QByteArray answer;
    while (answer.size() < answerSize && socket.waitForReadyRead(5000))
      answer += socket.read(answerSize - answer.size());
    return answer;
  };
  if (!socket.waitForConnected(5000)) return false;
  if (exchange(QByteArray("\x05\x01\x02", 3), 2) != QByteArray("\x05\x02", 2)) return false;
  if (exchange(QByteArray("\x01\x06nobody\x05wrong", 14), 2) != QByteArray("\x01\x00", 2))
    return false;
  if (exchange(QByteArray("\x05\x01\x00\x03\x06ip.sim\x00\x50", 13), 10).size() != 10) return false;
  socket.write("GET / HTTP/1.1\r\nHost: ip.sim\r\nConnection: close\r\n\r\n");
  QByteArray page;
  while (socket.waitForReadyRead(5000)) page += socket.readAll();
  return page.startsWith("HTTP/1.1 200");
}

}  // namespace qor::test
