#pragma once
// The desktop's Secret Service through QtKeychain, under the service name "QorManager". Never
// falls back to a plain file of its own: where no keyring answers, the caller decides.

#include <QObject>

#include "storage/secret_store.h"

namespace qor::app {

class KeychainSecretStore : public QObject, public SecretStore {
  Q_OBJECT

 public:
  using QObject::QObject;

  void read(const QString& key, Done done) override;
  void write(const QString& key, const QString& secret, Done done) override;
  void remove(const QString& key, Done done) override;
};

}  // namespace qor::app
