#include "model/proxy_model.h"

namespace qor::app {

std::optional<ProxyModel> ProxyModel::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  ProxyModel model;
  const bool ok = readRequired(json, "index", model.index) &&
                  readRequired(json, "name", model.name) &&
                  readRequired(json, "zone", model.zone) &&
                  readOptional(json, "country", model.country) &&
                  readRequired(json, "state", model.state) &&
                  readRequired(json, "city", model.city) &&
                  readRequired(json, "asn", model.asn) &&
                  readOptional(json, "proxy_url", model.proxy_url) &&
                  readOptional(json, "proxy_server_region", model.proxy_server_region) &&
                  readRequired(json, "session_time", model.session_time) &&
                  readRequired(json, "ip_type", model.ip_type) &&
                  readRequired(json, "port", model.port) &&
                  readRequired(json, "multiply", model.multiply) &&
                  readOptional(json, "open_ports", model.open_ports);
  if (!ok) return std::nullopt;
  if (model.country) model.country = model.country->toUpper();
  return model;
}

Json ProxyModel::toJson() const {
  Json json = Json::object();
  json["index"] = toJsonValue(index);
  json["name"] = toJsonValue(name);
  json["zone"] = toJsonValue(zone);
  json["country"] = toJsonValue(country);
  json["state"] = toJsonValue(state);
  json["city"] = toJsonValue(city);
  json["asn"] = toJsonValue(asn);
  json["proxy_url"] = toJsonValue(proxy_url);
  json["proxy_server_region"] = toJsonValue(proxy_server_region);
  json["session_time"] = toJsonValue(session_time);
  json["ip_type"] = toJsonValue(ip_type);
  json["port"] = toJsonValue(port);
  json["multiply"] = toJsonValue(multiply);
  json["open_ports"] = toJsonValue(open_ports);
  json["isSelected"] = toJsonValue(isSelected);
  return json;
}

}  // namespace qor::app
