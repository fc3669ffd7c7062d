#include "single_instance.h"

#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace qor::host {
namespace {

constexpr int kConnectTimeoutMs = 2000;
const QByteArray kShowRequest = "show\n";

}  // namespace

QString userRuntimeDirectory() {
  QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (directory.isEmpty()) directory = QDir::tempPath();
  QDir().mkpath(directory);
  return directory;
}

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent),
      _socketPath(QDir(directory).filePath(QStringLiteral("QorManager.socket"))),
      _lock(QDir(directory).filePath(QStringLiteral("QorManager.lock"))) {
  // A lock left by a process that died is taken over at once.
  _lock.setStaleLockTime(0);
}

bool SingleInstance::claim() {
  if (!_lock.tryLock(0)) return false;
  // The lock is ours, so a socket file left here belongs to a process that is gone.
  QLocalServer::removeServer(_socketPath);
  _server = std::make_unique<QLocalServer>();
  _server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!_server->listen(_socketPath)) {
    qWarning("QorManager: cannot listen on %s: %s", qPrintable(_socketPath),
             qPrintable(_server->errorString()));
    return true;  // still the only instance; later ones just cannot reach it
  }
  connect(_server.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = _server->nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains(kShowRequest)) emit activationRequested();
        peer->disconnectFromServer();
      });
    }
  });
  return true;
}

bool SingleInstance::notifyRunning() const {
  QLocalSocket socket;
  socket.connectToServer(_socketPath);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace qor::host
