#pragma once
// Compact JSON text in the form every peer of the core expects: no blanks, keys in the order they
// were inserted, and <, >, & (plus U+2028/U+2029) escaped so the text is safe inside HTML.

#include <nlohmann/json.hpp>
#include <string>

namespace qor {

std::string CompactJson(const nlohmann::ordered_json& value);

}  // namespace qor
