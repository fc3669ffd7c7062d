#include "model/update_model.h"

namespace qor::app {

std::optional<UpdateModel> UpdateModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  UpdateModel model;
  const bool ok = readOptional(json, "desc", model.desc) &&
                  readOptional(json, "down_url", model.down_url) &&
                  readOptional(json, "force_update", model.force_update) &&
                  readOptional(json, "show_version", model.show_version) &&
                  readOptional(json, "version", model.version) &&
                  readOptional(json, "download_path", model.download_path) &&
                  readOptional(json, "exec_type", model.exec_type) &&
                  readOptional(json, "website_domain", model.website_domain);
  if (!ok) return std::nullopt;
  return model;
}

Json UpdateModel::toJson() const {
  Json json = Json::object();
  json["desc"] = toJsonValue(desc);
  json["down_url"] = toJsonValue(down_url);
  json["force_update"] = toJsonValue(force_update);
  json["show_version"] = toJsonValue(show_version);
  json["version"] = toJsonValue(version);
  json["download_path"] = toJsonValue(download_path);
  json["exec_type"] = toJsonValue(exec_type);
  json["website_domain"] = toJsonValue(website_domain);
  return json;
}

}  // namespace qor::app
