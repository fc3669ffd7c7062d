/*
 * Turns the configuration records into ordered JSON and reads them back. ordered_json keeps
 * insertion order, so the order of the assignments is the order of the keys in the text. On the
 * way in, DecodeConfigText parses, DecodeConfig walks the top level and DecodeItemConfig handles a
 * single proxy entry, using field tables bound by reference to the record's members.
 */
#include "config/config_json.h"

#include "config/json_fields.h"

namespace qor::Proxy {

namespace jf = json_fields;

namespace {

// An unset list becomes null and an empty one becomes [], so the two stay distinct in the text. On
// reading, DecodeObject skips a null member and leaves the target list as it was.
Json TextListJson(const std::optional<std::vector<std::string>>& list) {
  return list ? Json(*list) : Json(nullptr);
}

// Writes the keys both list views have in common. The detail view appends its own keys after
// these, so a key added here lands before proxy_url there.
void PutListView(Json& json, const ItemConfig4Get& view) {
  json["index"] = view.Index;
  json["name"] = view.Name;
  json["zone"] = view.Zone;
  json["country"] = view.Country;
  json["state"] = view.State;
  json["city"] = view.City;
  json["asn"] = view.Asn;
  json["session_time"] = view.SessionTime;
  json["ip_type"] = view.IpType;
  json["port"] = view.Port;
  json["multiply"] = view.Multiply;
}

template <class View>
Json RetConfigJson(const RetConfig<View>& config) {
  // Starting from an explicit array makes an empty list come out as []; a default-constructed Json
  // would be null.
  Json proxies = Json::array();
  for (const View& view : config.Proxies) proxies.push_back(ToJson(view));
  Json json = Json::object();
  json["proxy_url"] = config.ProxyUrl;
  json["proxy_service_type"] = config.ProxyServiceType;
  json["proxy_name"] = config.ProxyName;
  json["contact"] = Json{{"proxies", std::move(proxies)}};
  return json;
}

}  // namespace

Json ToJson(const ItemConfig& item, bool with_credentials) {
  Json json = Json::object();
  json["index"] = item.Index;
  json["name"] = item.Name;
  json["zone"] = item.Zone;
  json["country"] = item.Country;
  json["state"] = item.State;
  json["city"] = item.City;
  json["asn"] = item.Asn;
  json["session"] = item.Session;
  json["session_time"] = item.SessionTime;
  json["ip_type"] = item.IpType;
  json["port"] = item.Port;
  json["multiply"] = item.Multiply;
  // The keys are written either way, with empty text when credentials are withheld, so the object
  // has the same shape in both forms.
  json["username"] = with_credentials ? item.Username : std::string();
  json["password"] = with_credentials ? item.Password : std::string();
  json["proxy_url"] = item.ProxyUrl;
  json["proxy_server_region"] = item.ProxyServerRegion;
  json["open_ports"] = TextListJson(item.OpenPorts);
  return json;
}

Json ToJson(const Config& config, bool with_credentials) {
  Json proxies = Json::array();
  for (const ItemConfig& item : config.contact.Proxies) proxies.push_back(ToJson(item, with_credentials));
  Json json = Json::object();
  json["proxy_url"] = config.ProxyUrl;
  json["proxy_service_type"] = config.ProxyServiceType;
  json["proxy_name"] = config.ProxyName;
  json["contact"] = Json{{"proxies", std::move(proxies)}};
  // Unlike open_ports, an unset list leaves the key out altogether; a set but empty one is written
  // as [].
  if (config.AllowedClients) json["allowed_clients"] = *config.AllowedClients;
  return json;
}

Json ToJson(const ItemConfig4Get& view) {
  Json json = Json::object();
  PutListView(json, view);
  return json;
}

Json ToJson(const ItemDetailListConfig4Get& view) {
  Json json = Json::object();
  PutListView(json, view);
  json["proxy_url"] = view.ProxyUrl;
  json["proxy_server_region"] = view.ProxyServerRegion;
  return json;
}

Json ToJson(const ItemRetConfig& config) { return RetConfigJson(config); }
Json ToJson(const ItemDetailRetConfig& config) { return RetConfigJson(config); }

// Table entries refer straight into `item`, so a good value is stored at once even if another
// field fails. A port of "80" yields an error naming ItemConfig.port and leaves Port as it was,
// while the other members are still read.
Error DecodeItemConfig(const Json& json, ItemConfig& item) {
  return jf::DecodeObject(json, "ItemConfig",
                          {
                              {"index", jf::Int(item.Index)},
                              {"name", jf::Text(item.Name)},
                              {"zone", jf::Text(item.Zone)},
                              {"country", jf::Text(item.Country)},
                              {"state", jf::Text(item.State)},
                              {"city", jf::Text(item.City)},
                              {"asn", jf::Text(item.Asn)},
                              {"session", jf::Int(item.Session)},
                              {"session_time", jf::Int(item.SessionTime)},
                              {"ip_type", jf::Int(item.IpType)},
                              {"port", jf::Int(item.Port)},
                              {"multiply", jf::Int(item.Multiply)},
                              {"username", jf::Text(item.Username)},
                              {"password", jf::Text(item.Password)},
                              {"proxy_url", jf::Text(item.ProxyUrl)},
                              {"proxy_server_region", jf::Text(item.ProxyServerRegion)},
                              {"open_ports", jf::TextList(item.OpenPorts)},
                          });
}

Error DecodeConfig(const Json& json, Config& config) {
  // The name passed down is "Contact", so a proxies value that is not an array is reported as
  // Contact.proxies, without the Config prefix. An array replaces the old list instead of merging
  // with it.
  const jf::Decoder contact = [&config](const Json& value, const std::string&) {
    return jf::DecodeObject(value, "Contact",
                            {{"proxies", jf::List<ItemConfig>(config.contact.Proxies, DecodeItemConfig)}});
  };
  return jf::DecodeObject(json, "Config",
                          {
                              {"proxy_url", jf::Text(config.ProxyUrl)},
                              {"proxy_service_type", jf::Text(config.ProxyServiceType)},
                              {"proxy_name", jf::Text(config.ProxyName)},
                              {"contact", contact},
                              {"allowed_clients", jf::TextList(config.AllowedClients)},
                          });
}

Error DecodeConfigText(std::string_view text, Config& config) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only parse_error: a number past a double's range ("1e999") is an out_of_range.
    return Error(e.what());
  }
  // From here on `config` can change even when an error comes back, as fields of the right kind
  // are stored.
  return DecodeConfig(json, config);
}

}  // namespace qor::Proxy
