#include "storage/sign_in_vault.h"

#include <QLoggingCategory>
#include <QTimer>
#include <memory>

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcVault, "qor.app.keyring")

QString accountOf(const std::optional<LoginModel>& login) {
  return login && login->info ? login->info->username : QString();
}

// The same record, whichever form (with or without its password) the file holds.
bool sameRecord(std::optional<LoginModel> stored, LoginModel login) {
  if (!stored) return false;
  if (stored->info) stored->info->pwd.clear();
  if (login.info) login.info->pwd.clear();
  return *stored == login;
}

}  // namespace

SignInVault::SignInVault(LocalStorage& storage, SecretStore& secrets,
                         std::chrono::milliseconds readWait)
    : _storage(storage), _secrets(secrets), _readWait(readWait) {}

void SignInVault::save(const LoginModel& login) {
  // Another account's password has no business in the keyring any more.
  const QString previous = accountOf(_storage.getLoginModel());
  if (!previous.isEmpty() && previous != accountOf(login)) _secrets.remove(previous, [](auto&) {});
  // Where the keyring has taken the password before, the password need not touch the file;
  // should the keyring refuse it now, moveToKeyring() puts the whole record in the file.
  if (_storage.passwordInKeyring()) {
    _storage.saveLoginModelWithoutPassword(login);
  } else {
    _storage.saveLoginModel(login);
  }
  moveToKeyring(login);
}

void SignInVault::load(Loaded done) {
  std::optional<LoginModel> login = _storage.getLoginModel();
  if (!login || !login->info) {
    done(std::move(login), true);
    return;
  }
  if (!_storage.passwordInKeyring()) {
    done(login, true);
    moveToKeyring(*login);
    return;
  }
  // Whichever comes first, the keyring's answer or the wait's end, answers; the other does
  // nothing.
  auto pending = std::make_shared<Loaded>(std::move(done));
  auto record = std::make_shared<LoginModel>(*login);
  QTimer::singleShot(_readWait, this, [pending, record] {
    if (!*pending) return;
    qCWarning(lcVault) << "the keyring did not answer in time";
    std::exchange(*pending, {})(*record, false);
  });
  _secrets.read(login->info->username, [this, pending, record](const SecretReply& reply) {
    if (!*pending) return;
    if (reply.ok()) {
      record->info->pwd = reply.secret;
      setPasswordInFile(false);
    } else {
      qCWarning(lcVault) << "cannot read the password from the keyring:" << reply.error;
    }
    std::exchange(*pending, {})(*record, reply.ok());
  });
}

void SignInVault::forget() {
  const QString account = accountOf(_storage.getLoginModel());
  _storage.saveLoginModel(std::nullopt);
  if (!account.isEmpty()) {
    _secrets.remove(account, [account](const SecretReply& reply) {
      if (!reply.ok() && reply.status != SecretReply::Status::NoService) {
        qCWarning(lcVault) << "cannot remove the password of" << account << reply.error;
      }
    });
  }
}

void SignInVault::moveToKeyring(const LoginModel& login) {
  const QString account = accountOf(login);
  if (account.isEmpty()) return;
  _secrets.write(account, login.info->pwd, [this, login, account](const SecretReply& reply) {
    // A sign-out or another sign-in while the keyring worked has the last word.
    const std::optional<LoginModel> stored = _storage.getLoginModel();
    const bool stillStored = sameRecord(stored, login);
    if (!reply.ok()) {
      // The file keeps the whole record, as it does on a desktop without a keyring.
      if (reply.status != SecretReply::Status::NoService) {
        qCWarning(lcVault) << "no keyring took the password:" << reply.error;
      }
      if (stillStored && _storage.passwordInKeyring()) _storage.saveLoginModel(login);
      setPasswordInFile(true);
    } else if (stillStored) {
      _storage.saveLoginModelWithoutPassword(login);
      setPasswordInFile(false);
    } else if (accountOf(stored) != account) {
      _secrets.remove(account, [](const SecretReply&) {});
    }
    emit moveFinished();
  });
}

void SignInVault::setPasswordInFile(bool inFile) {
  if (_passwordInFile == inFile) return;
  _passwordInFile = inFile;
  emit passwordInFileChanged();
}

}  // namespace qor::app
