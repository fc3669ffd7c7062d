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

// `with_credentials` false writes username and password as "" (the file's form).
Json ToJson(const ItemConfig& item, bool with_credentials);
Json ToJson(const Config& config, bool with_credentials);
Json ToJson(const ItemConfig4Get& view);
Json ToJson(const ItemDetailListConfig4Get& view);
Json ToJson(const ItemRetConfig& config);
Json ToJson(const ItemDetailRetConfig& config);

Error DecodeItemConfig(const Json& json, ItemConfig& item);
Error DecodeConfig(const Json& json, Config& config);

// Parses `text` and decodes it over `config`; a syntax error leaves `config` untouched.
Error DecodeConfigText(std::string_view text, Config& config);

}  // namespace qor::Proxy
