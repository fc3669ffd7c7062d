#include "model/language_model.h"

namespace qor::app {

std::optional<LanguageModel> LanguageModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  LanguageModel model;
  const bool ok = readRequired(json, "name", model.name) &&
                  readRequired(json, "languageCode", model.languageCode) &&
                  readRequired(json, "countryCode", model.countryCode);
  if (!ok) return std::nullopt;
  return model;
}

Json LanguageModel::toJson() const {
  Json json = Json::object();
  json["name"] = toJsonValue(name);
  json["languageCode"] = toJsonValue(languageCode);
  json["countryCode"] = toJsonValue(countryCode);
  return json;
}

}  // namespace qor::app
