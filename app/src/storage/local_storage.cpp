#include "storage/local_storage.h"

namespace qor::app {

const QString LocalStorage::kLoginModelKey = QStringLiteral("LoginModel");
const QString LocalStorage::kLanguageModelKey = QStringLiteral("LanguageModel");
const QString LocalStorage::kUuidKey = QStringLiteral("uuid");
const QString LocalStorage::kAreaListKey = QStringLiteral("AreaList");
const QString LocalStorage::kApiPortKey = QStringLiteral("apiPort");
const QString LocalStorage::kRecordRequestsKey = QStringLiteral("recordRequests");

LocalStorage::LocalStorage(QString path) : _file(std::move(path)) {}

bool LocalStorage::saveLoginModel(const std::optional<LoginModel>& login) {
  if (!login) return _file.remove(kLoginModelKey);
  return saveJson(kLoginModelKey, login->toJson());
}

std::optional<LoginModel> LocalStorage::getLoginModel() const {
  const auto json = loadJson(kLoginModelKey);
  return json ? LoginModel::fromJson(*json) : std::nullopt;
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
  return _file.setValue(kRecordRequestsKey, record ? QStringLiteral("true") : QStringLiteral("false"));
}

bool LocalStorage::getRecordRequests() const {
  return _file.value(kRecordRequestsKey) != QStringLiteral("false");
}

bool LocalStorage::saveAreaList(const std::vector<AreaModel>& areas) {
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
  Json json = Json::parse(bytes, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace qor::app
