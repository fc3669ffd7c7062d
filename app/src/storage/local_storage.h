#pragma once
// The App's state that survives a restart: the last sign-in, the chosen language, the device
// identifier, the country list, the control API's port and whether the core records requests,
// each under its own key of the preferences file.
//
// The sign-in record is stored as the service sent it: its password stays in the service's
// encrypted form, and the file is readable by its owner only. Where the desktop's keyring holds
// the password (SignInVault), the file keeps the record without it and a mark that says so.

#include <optional>
#include <vector>

#include "model/area_model.h"
#include "model/language_model.h"
#include "model/login_model.h"
#include "storage/preferences_file.h"

namespace qor::app {

class LocalStorage {
 public:
  static const QString kLoginModelKey;
  static const QString kLanguageModelKey;
  static const QString kUuidKey;
  static const QString kAreaListKey;
  static const QString kApiPortKey;
  static const QString kPasswordPlaceKey;
  static const QString kPasswordNoticeDismissedKey;
  static const QString kSystemProxyKey;
  static const QString kRecordRequestsKey;

  explicit LocalStorage(QString path = PreferencesFile::defaultPath());

  // Nothing removes the stored record (sign-out).
  bool saveLoginModel(const std::optional<LoginModel>& login);
  // The record without `pwd`, marked as kept in the keyring; the same record replaces it.
  bool saveLoginModelWithoutPassword(const LoginModel& login);
  // Nothing when absent or when the stored text is no longer a valid record. A record whose
  // password is in the keyring reads with an empty `pwd`.
  std::optional<LoginModel> getLoginModel() const;
  bool passwordInKeyring() const;

  // The account panel's word that the password is kept in this file was put away.
  bool passwordNoticeDismissed() const;
  bool dismissPasswordNotice();

  // What the desktop's proxy settings were before this program changed them (SystemProxy's own
  // JSON text); nothing removes it.
  bool saveSystemProxyState(const std::optional<QString>& state);
  std::optional<QString> getSystemProxyState() const;

  bool saveLanguageModel(const LanguageModel& language);
  std::optional<LanguageModel> getLanguageModel() const;

  bool saveUUID(const QString& uuid);
  std::optional<QString> getStorageUUID() const;

  bool saveApiPort(int port);
  // Nothing when absent or not a port number.
  std::optional<int> getApiPort() const;

  bool saveRecordRequests(bool record);
  // On unless switched off.
  bool getRecordRequests() const;

  bool saveAreaList(const std::vector<AreaModel>& areas);
  std::optional<std::vector<AreaModel>> getAreaList() const;

 private:
  bool saveJson(const QString& key, const Json& json);
  std::optional<Json> loadJson(const QString& key) const;

  PreferencesFile _file;
};

}  // namespace qor::app
