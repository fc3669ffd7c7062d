#include "model/proxy_domain_model.h"

namespace qor::app {

std::optional<ProxyDomainModel> ProxyDomainModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  ProxyDomainModel model;
  const bool ok = readOptional(json, "id", model.id) && readOptional(json, "uid", model.uid) &&
                  readOptional(json, "username", model.username) &&
                  readOptional(json, "status", model.status) &&
                  readOptional(json, "expire_time", model.expire_time) &&
                  readOptional(json, "create_time", model.create_time) &&
                  readOptional(json, "common_continent", model.common_continent) &&
                  readOptional(json, "us_continent", model.us_continent) &&
                  readOptional(json, "sg_continent", model.sg_continent) &&
                  readOptional(json, "de_continent", model.de_continent) &&
                  readOptional(json, "type", model.type);
  if (!ok) return std::nullopt;
  return model;
}

Json ProxyDomainModel::toJson() const {
  Json json = Json::object();
  json["id"] = toJsonValue(id);
  json["uid"] = toJsonValue(uid);
  json["username"] = toJsonValue(username);
  json["status"] = toJsonValue(status);
  json["expire_time"] = toJsonValue(expire_time);
  json["create_time"] = toJsonValue(create_time);
  json["common_continent"] = toJsonValue(common_continent);
  json["us_continent"] = toJsonValue(us_continent);
  json["sg_continent"] = toJsonValue(sg_continent);
  json["de_continent"] = toJsonValue(de_continent);
  json["type"] = toJsonValue(type);
  return json;
}

}  // namespace qor::app
