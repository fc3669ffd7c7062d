#include "model/login_model.h"

namespace qor::app {

std::optional<LoginModel> LoginModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  LoginModel model;
  const bool ok = readOptionalRecord(json, "info", model.info) &&
                  readOptionalRecord(json, "proxy_domain", model.proxy_domain) &&
                  readOptional(json, "balance", model.balance) &&
                  readOptional(json, "inviter_url", model.inviter_url) &&
                  readOptional(json, "ip", model.ip) &&
                  readOptional(json, "pay_desk_url", model.pay_desk_url) &&
                  readOptional(json, "s", model.s) &&
                  readOptional(json, "session_id", model.session_id) &&
                  readOptional(json, "referral_url", model.referral_url);
  if (!ok) return std::nullopt;
  return model;
}

Json LoginModel::toJson() const {
  Json json = Json::object();
  json["info"] = toJsonValue(info);
  json["proxy_domain"] = toJsonValue(proxy_domain);
  json["balance"] = toJsonValue(balance);
  json["inviter_url"] = toJsonValue(inviter_url);
  json["ip"] = toJsonValue(ip);
  json["pay_desk_url"] = toJsonValue(pay_desk_url);
  json["s"] = toJsonValue(s);
  json["session_id"] = toJsonValue(session_id);
  json["referral_url"] = toJsonValue(referral_url);
  return json;
}

}  // namespace qor::app
