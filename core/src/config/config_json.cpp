/*
 * Converts the configuration records to and from JSON by means of two field tables, one for a
 * proxy and one for the configuration's own texts. PutFields walks a table to write a record, and
 * DecodingFields walks the same table to make the decoders, so a key is spelled once for both
 * directions. The nested "contact" object and the optional "allowed_clients" are not in the
 * tables; the functions for the whole configuration add them by hand.
 */
#include "config/config_json.h"

#include <array>
#include <variant>

#include "config/json_fields.h"

namespace qor::Proxy {

namespace jf = json_fields;

namespace {

using TextList = std::optional<std::vector<std::string>>;

// The views a field belongs to, as bits.
constexpr unsigned kWhole = 1U << static_cast<unsigned>(ItemView::ItemConfig);
constexpr unsigned kList = 1U << static_cast<unsigned>(ItemView::ItemConfig4Get);
constexpr unsigned kDetail = 1U << static_cast<unsigned>(ItemView::ItemDetailListConfig4Get);
// The three views number 0, 1 and 2, so their bits are 1, 2 and 4, and this is 7.
constexpr unsigned kEvery = kWhole | kList | kDetail;

constexpr unsigned BitOf(ItemView view) { return 1U << static_cast<unsigned>(view); }

// One member of a record under its JSON key.
template <class Record>
struct Field {
  std::string_view key;
  // The held pointer's type selects the matching ValueJson and DecoderOf overload through
  // std::visit. A member of a new type needs an alternative here and an overload of both.
  std::variant<std::int64_t Record::*, std::string Record::*, TextList Record::*> member;
  unsigned views = kEvery;
  // Affects writing alone: decoding reads the member like the others.
  bool credential = false;  // written as "" unless credentials are asked for
};

// Every member of a proxy record, in the order each form writes them.
const std::array<Field<ItemConfig>, 17> kItemFields{{
    {"index", &ItemConfig::Index},
    {"name", &ItemConfig::Name},
    {"zone", &ItemConfig::Zone},
    {"country", &ItemConfig::Country},
    {"state", &ItemConfig::State},
    {"city", &ItemConfig::City},
    {"asn", &ItemConfig::Asn},
    {"session", &ItemConfig::Session, kWhole},
    {"session_time", &ItemConfig::SessionTime},
    {"ip_type", &ItemConfig::IpType},
    {"port", &ItemConfig::Port},
    {"multiply", &ItemConfig::Multiply},
    {"username", &ItemConfig::Username, kWhole, true},
    {"password", &ItemConfig::Password, kWhole, true},
    {"proxy_url", &ItemConfig::ProxyUrl, kWhole | kDetail},
    {"proxy_server_region", &ItemConfig::ProxyServerRegion, kWhole | kDetail},
    {"open_ports", &ItemConfig::OpenPorts, kWhole},
}};

// The configuration's own texts, before its proxies.
const std::array<Field<Config>, 3> kConfigFields{{
    {"proxy_url", &Config::ProxyUrl},
    {"proxy_service_type", &Config::ProxyServiceType},
    {"proxy_name", &Config::ProxyName},
}};

Json ValueJson(std::int64_t value) { return value; }
Json ValueJson(const std::string& value) { return value; }
Json ValueJson(const TextList& list) { return list ? Json(*list) : Json(nullptr); }

jf::Decoder DecoderOf(std::int64_t& target) { return jf::Int(target); }
jf::Decoder DecoderOf(std::string& target) { return jf::Text(target); }
jf::Decoder DecoderOf(TextList& target) { return jf::TextList(target); }

template <class Record, std::size_t N>
void PutFields(Json& json, const Record& record, const std::array<Field<Record>, N>& fields, unsigned view,
               bool with_credentials) {
  for (const Field<Record>& field : fields) {
    // "session" carries the bit 1, so the list view, 2, skips it: 1 & 2 is 0.
    if ((field.views & view) == 0) continue;
    const std::string key(field.key);
    if (field.credential && !with_credentials) {
      // The key stays in the object with an empty text, so the form has the same keys with or
      // without credentials.
      json[key] = "";
      continue;
    }
    std::visit([&](auto member) { json[key] = ValueJson(record.*member); }, field.member);
  }
}

// Ignores the view bits, so each member in the table can be read. The decoders are bound to the
// record's own members, so the record must stay in place until they have run.
template <class Record, std::size_t N>
std::vector<jf::Field> DecodingFields(Record& record, const std::array<Field<Record>, N>& fields) {
  std::vector<jf::Field> decoding;
  // The two spare places are for "contact" and "allowed_clients", which DecodeConfig appends.
  decoding.reserve(N + 2);
  for (const Field<Record>& field : fields) {
    decoding.push_back({field.key, std::visit([&](auto member) { return DecoderOf(record.*member); }, field.member)});
  }
  return decoding;
}

Json ItemJson(const ItemConfig& item, unsigned view, bool with_credentials) {
  Json json = Json::object();
  PutFields(json, item, kItemFields, view, with_credentials);
  return json;
}

// The configuration's texts and its proxies, each written by `item_json`.
template <class ItemJsonOf>
Json ConfigJson(const Config& config, ItemJsonOf item_json) {
  Json proxies = Json::array();
  for (const ItemConfig& item : config.contact.Proxies) proxies.push_back(item_json(item));
  Json json = Json::object();
  // None of these fields is marked as a credential, so the last argument changes nothing here.
  PutFields(json, config, kConfigFields, kEvery, true);
  json["contact"] = Json{{"proxies", std::move(proxies)}};
  return json;
}

}  // namespace

Json ToJson(const ItemConfig& item, bool with_credentials) { return ItemJson(item, kWhole, with_credentials); }

// Even the whole view comes out with an empty username and password on this path; the other two
// views leave those keys out.
Json ToJson(const ItemConfig& item, ItemView view) { return ItemJson(item, BitOf(view), false); }

Json ToJson(const Config& config, bool with_credentials) {
  Json json = ConfigJson(config, [with_credentials](const ItemConfig& item) { return ToJson(item, with_credentials); });
  // An absent list leaves the key out, unlike a proxy's "open_ports", which is then written as
  // null. A list that is present but empty is still written, as [].
  if (config.AllowedClients) json["allowed_clients"] = *config.AllowedClients;
  return json;
}

Json ToRetConfigJson(const Config& config, ItemView view) {
  return ConfigJson(config, [view](const ItemConfig& item) { return ToJson(item, view); });
}

Error DecodeItemConfig(const Json& json, ItemConfig& item) {
  return jf::DecodeObject(json, "ItemConfig", DecodingFields(item, kItemFields));
}

Error DecodeConfig(const Json& json, Config& config) {
  // Captures the configuration by reference and fills its proxies in place, each through
  // DecodeItemConfig.
  const jf::Decoder contact = [&config](const Json& value, const std::string&) {
    return jf::DecodeObject(value, "Contact",
                            {{"proxies", jf::List<ItemConfig>(config.contact.Proxies, DecodeItemConfig)}});
  };
  std::vector<jf::Field> fields = DecodingFields(config, kConfigFields);
  fields.push_back({"contact", contact});
  fields.push_back({"allowed_clients", jf::TextList(config.AllowedClients)});
  return jf::DecodeObject(json, "Config", fields);
}

Error DecodeConfigText(std::string_view text, Config& config) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only parse_error: a number past a double's range ("1e999") is an out_of_range.
    return Error(e.what());
  }
  return DecodeConfig(json, config);
}

}  // namespace qor::Proxy
