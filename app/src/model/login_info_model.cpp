#include "model/login_info_model.h"

namespace qor::app {

std::optional<LoginInfoModel> LoginInfoModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  LoginInfoModel model;
  const bool ok = readRequired(json, "email", model.email) &&
                  readRequired(json, "username", model.username) &&
                  readRequired(json, "pwd", model.pwd) &&
                  readRequired(json, "ip_nums", model.ip_nums) &&
                  readOptional(json, "areas", model.areas) &&
                  readOptional(json, "level", model.level) &&
                  readOptional(json, "total_money", model.total_money);
  if (!ok) return std::nullopt;
  return model;
}

Json LoginInfoModel::toJson() const {
  Json json = Json::object();
  json["email"] = toJsonValue(email);
  json["username"] = toJsonValue(username);
  json["pwd"] = toJsonValue(pwd);
  json["ip_nums"] = toJsonValue(ip_nums);
  json["areas"] = toJsonValue(areas);
  json["level"] = toJsonValue(level);
  json["total_money"] = toJsonValue(total_money);
  return json;
}

}  // namespace qor::app
