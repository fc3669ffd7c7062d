#include "model/area_model.h"

namespace qor::app {

AreaModel AreaModel::random() {
  return {QStringLiteral("Random"), QStringLiteral("peer"), QStringLiteral("Random")};
}

std::optional<AreaModel> AreaModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  AreaModel model;
  if (!readRequired(json, "en_name", model.enName) || !readRequired(json, "name", model.name)) {
    return std::nullopt;
  }
  model.flag = model.name.toLower();
  return model;
}

std::vector<AreaModel> AreaModel::listFromJson(const Json& list) {
  std::vector<AreaModel> areas;
  if (!list.is_array()) return areas;
  for (const auto& entry : list) {
    if (auto area = fromJson(entry)) areas.push_back(std::move(*area));
  }
  return areas;
}

Json AreaModel::toJson() const {
  Json json = Json::object();
  json["en_name"] = toJsonValue(enName);
  json["name"] = toJsonValue(name);
  return json;
}

}  // namespace qor::app
