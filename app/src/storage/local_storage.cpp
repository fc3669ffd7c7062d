#include "storage/local_storage.h"

namespace qor::app {

const QString LocalStorage::kLoginModelKey = QStringLiteral("LoginModel");
const QString LocalStorage::kLanguageModelKey = QStringLiteral("LanguageModel");
const QString LocalStorage::kUuidKey = QStringLiteral("uuid");
const QString LocalStorage::kAreaListKey = QStringLiteral("AreaList");
const QString LocalStorage::kApiPortKey = QStringLiteral("apiPort");
const QString LocalStorage::kRecordRequestsKey = QStringLiteral("recordRequests");
const QString LocalStorage::kPasswordPlaceKey = QStringLiteral("LoginPasswordPlace");
const QString LocalStorage::kPasswordNoticeDismissedKey =
    QStringLiteral("PasswordFileNoticeDismissed");
const QString LocalStorage::kSystemProxyKey = QStringLiteral("SystemProxy");

namespace {

const QString kInKeyring = QStringLiteral("keyring");
const QString kTrue = QStringLiteral("true");

}  // namespace

LocalStorage::LocalStorage(QString path) : _file(std::move(path)) {}

bool LocalStorage::saveLoginModel(const std::optional<LoginModel>& login) {
  if (!login)
    return _file.update({{kLoginModelKey, std::nullopt}, {kPasswordPlaceKey, std::nullopt}});
  return _file.update({{kLoginModelKey, QString::fromStdString(login->toJson().dump())},
                       {kPasswordPlaceKey, std::nullopt}});
}

bool LocalStorage::saveLoginModelWithoutPassword(const LoginModel& login) {
  Json json = login.toJson();
  if (json["info"].is_object()) json["info"].erase("pwd");
  return _file.update(
      {{kLoginModelKey, QString::fromStdString(json.dump())}, {kPasswordPlaceKey, kInKeyring}});
}

std::optional<LoginModel> LocalStorage::getLoginModel() const {
  auto json = loadJson(kLoginModelKey);
  if (!json) return std::nullopt;
  // Only the keyring form may lack the password; a file record without one stays unreadable.
  if (passwordInKeyring() && json->is_object() && json->contains("info") &&
      (*json)["info"].is_object() && !(*json)["info"].contains("pwd")) {
    (*json)["info"]["pwd"] = "";
  }
  return LoginModel::fromJson(*json);
}

bool LocalStorage::passwordInKeyring() const {
  return _file.value(kPasswordPlaceKey) == kInKeyring;
}

bool LocalStorage::passwordNoticeDismissed() const {
  return _file.value(kPasswordNoticeDismissedKey) == kTrue;
}

bool LocalStorage::dismissPasswordNotice() {
  return _file.setValue(kPasswordNoticeDismissedKey, kTrue);
}

bool LocalStorage::saveSystemProxyState(const std::optional<QString>& state) {
  if (!state) return _file.remove(kSystemProxyKey);
  return _file.setValue(kSystemProxyKey, *state);
}

std::optional<QString> LocalStorage::getSystemProxyState() const {
  return _file.value(kSystemProxyKey);
}

bool LocalStorage::saveLanguageModel(const LanguageModel& language) {
  return saveJson(kLanguageModelKey, language.toJson());
}

std::optional<LanguageModel> LocalStorage::getLanguageModel() const {
  const auto json = loadJson(kLanguageModelKey);
  return json ? LanguageModel::fromJson(*json) : std::nullopt;
}

bool LocalStorage::saveUUID(const QString& uuid) { return _file.setValue(kUuidKey, uuid); }

std::optional<QString> LocalStorage::getStorageUUID() const { return _file.value(kUuidKey); }

bool LocalStorage::saveApiPort(int port) {
  return _file.setValue(kApiPortKey, QString::number(port));
}

std::optional<int> LocalStorage::getApiPort() const {
  const std::optional<QString> stored = _file.value(kApiPortKey);
  if (!stored) return std::nullopt;
  bool ok = false;
  const int port = stored->toInt(&ok);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool LocalStorage::saveRecordRequests(bool record) {
  return _file.setValue(kRecordRequestsKey,
                        record ? QStringLiteral("true") : QStringLiteral("false"));
}

bool LocalStorage::getRecordRequests() const {
  return _file.value(kRecordRequestsKey) != QStringLiteral("false");
}

bool LocalStorage::saveAreaList(const std::vector<AreaModel>& areas) {
  // Starting from an explicit array matters for an empty list: it is saved as "[]", whereas a
  // default Json would be saved as "null" and fail the array check on reading.
  Json list = Json::array();
  for (const auto& area : areas) list.push_back(area.toJson());
  return saveJson(kAreaListKey, list);
}

std::optional<std::vector<AreaModel>> LocalStorage::getAreaList() const {
  const auto json = loadJson(kAreaListKey);
  if (!json || !json->is_array()) return std::nullopt;
  return AreaModel::listFromJson(*json);
}

bool LocalStorage::saveJson(const QString& key, const Json& json) {
  return _file.setValue(key, QString::fromStdString(json.dump()));
}

std::optional<Json> LocalStorage::loadJson(const QString& key) const {
  const auto text = _file.value(key);
  if (!text) return std::nullopt;
  const std::string bytes = text->toStdString();
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
  Json json = Json::parse(bytes, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace qor::app
