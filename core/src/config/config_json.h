#pragma once
// JSON forms of the configuration records. Encoders keep the field order of the records;
// decoders read over an existing value (see json_fields.h for the tolerant rules).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "config/config.h"
#include "util/error.h"

namespace qor::Proxy {

using Json = nlohmann::ordered_json;

// The forms of a proxy record: the whole record (the file, /addProxy's answer), the control API's
// list view and its detail view (the list view plus the upstream address and region).
enum class ItemView { ItemConfig, ItemConfig4Get, ItemDetailListConfig4Get };

// `with_credentials` false writes username and password as "" (the file's form).
Json ToJson(const ItemConfig& item, bool with_credentials);
Json ToJson(const Config& config, bool with_credentials);
// One of the API's views of a proxy.
Json ToJson(const ItemConfig& item, ItemView view);
// The configuration as the proxy-list routes answer it: the upstream fields and each proxy in
// `view`, without the allowed clients (ItemRetConfig, ItemDetailRetConfig).
Json ToRetConfigJson(const Config& config, ItemView view);

Error DecodeItemConfig(const Json& json, ItemConfig& item);
Error DecodeConfig(const Json& json, Config& config);

// Parses `text` and decodes it over `config`; a syntax error leaves `config` untouched.
Error DecodeConfigText(std::string_view text, Config& config);

}  // namespace qor::Proxy
