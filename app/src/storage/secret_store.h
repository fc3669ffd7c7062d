#pragma once
// Secrets kept by the desktop (a Secret Service such as GNOME Keyring or KWallet), by key.
// Every call answers later, on the event loop, exactly once: the desktop may take its time.

#include <QString>
#include <functional>

namespace qor::app {

struct SecretReply {
  enum class Status {
    Ok,
    NotFound,   // the store answered: nothing under that key
    NoService,  // no store answers on this desktop
    Failed,     // the store refused or broke; `error` says how
  };
  Status status = Status::Failed;
  QString secret;  // with Ok from read()
  QString error;

  bool ok() const { return status == Status::Ok; }
};

class SecretStore {
 public:
  using Done = std::function<void(const SecretReply& reply)>;

  virtual ~SecretStore() = default;
  virtual void read(const QString& key, Done done) = 0;
  virtual void write(const QString& key, const QString& secret, Done done) = 0;
  // Ok also when nothing was stored under the key.
  virtual void remove(const QString& key, Done done) = 0;
};

}  // namespace qor::app
