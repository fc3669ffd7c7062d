#pragma once
// The stored sign-in record across the preferences file and the desktop's keyring. Where a
// keyring answers, it holds the password (`info.pwd`) and the file keeps the rest of the record;
// where none does, the whole record stays in the owner-only file, and passwordInFile() says so.
//
// Nothing is lost on the way: until the keyring has once taken the password, a record goes to
// the file whole and leaves it only when the keyring says it holds the password; a keyring that
// refuses later gets the whole record back into the file. A keyring that does not answer delays
// the automatic sign-in by readWait at most.

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "model/login_model.h"
#include "storage/local_storage.h"
#include "storage/secret_store.h"

namespace qor::app {

// How long the automatic sign-in waits for the keyring before it asks the user.
inline constexpr std::chrono::milliseconds kKeyringReadWait{10000};

class SignInVault : public QObject {
  Q_OBJECT

 public:
  // With the record, or nothing when none is stored. `passwordRead` is false when the keyring
  // holds the password but did not give it (the record then has an empty `pwd`).
  using Loaded = std::function<void(std::optional<LoginModel> login, bool passwordRead)>;

  SignInVault(LocalStorage& storage, SecretStore& secrets,
              std::chrono::milliseconds readWait = kKeyringReadWait);

  // After a sign-in: the record goes to the file at once, its password to the keyring.
  void save(const LoginModel& login);
  // The stored record with its password. A record still wholly in the file is moved.
  void load(Loaded done);
  // Sign-out: the record leaves the file and its password the keyring.
  void forget();

  // The last try found no keyring, so the password is kept in the preferences file.
  bool passwordInFile() const { return _passwordInFile; }

 signals:
  void passwordInFileChanged();
  // A record has been moved to the keyring (or the keyring refused it).
  void moveFinished();

 private:
  void moveToKeyring(const LoginModel& login);
  void setPasswordInFile(bool inFile);

  LocalStorage& _storage;
  SecretStore& _secrets;
  std::chrono::milliseconds _readWait;
  bool _passwordInFile = false;
};

}  // namespace qor::app
