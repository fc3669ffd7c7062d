#pragma once
// One QorManager per user: the first process holds a lock file and listens on a local socket in
// the user's runtime directory; a later process asks it to show its window and then leaves.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace qor::host {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `directory` holds the lock file and the socket; it should be private to the user.
  explicit SingleInstance(const QString& directory, QObject* parent = nullptr);

  // True when this process is the first one; it then listens for later ones.
  bool claim();

  // From a later process: asks the first one to show its window. False if it could not be reached.
  bool notifyRunning() const;

 signals:
  // A later process asked to see the window.
  void activationRequested();

 private:
  QString _socketPath;
  QLockFile _lock;
  std::unique_ptr<QLocalServer> _server;
};

// The user's runtime directory (private to the user), made if needed.
QString userRuntimeDirectory();

}  // namespace qor::host
