#pragma once
// Reading the values of query parameters.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace qor::Api {

// A decimal integer with an optional sign, nothing else around it.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// A JSON array whose elements are all integers, such as [3,5].
std::optional<std::vector<std::int64_t>> ParseIntegerList(std::string_view text);

// A JSON object decoded as a proxy, or as a whole configuration over an empty one.
std::optional<Proxy::ItemConfig> ParseItemConfig(std::string_view text);
std::optional<Proxy::Config> ParseConfig(std::string_view text);

}  // namespace qor::Api
