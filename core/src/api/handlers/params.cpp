/*
 * Turns the text of query parameters into integers, integer lists and proxy records, giving
 * nullopt for bad text. The JSON readers share one parsing step that reports failure without
 * throwing, and the two record readers differ only in the decoder they pass on.
 */
#include "api/handlers/params.h"

#include <charconv>
#include <limits>

#include "config/config_json.h"

namespace qor::Api {

namespace {

std::optional<Proxy::Json> ParseJson(std::string_view text) {
  Proxy::Json json = Proxy::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

// Fractional numbers are refused, even 3.0, since the library stores them as floats.
std::optional<std::int64_t> JsonInteger(const Proxy::Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Unsigned values are checked first because 9223372036854775808 would turn negative in the
    // cast.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// A record decoded from an empty one; any decoding error refuses the whole text.
template <class Record>
std::optional<Record> ParseRecord(std::string_view text, Error (*decode)(const Proxy::Json&, Record&)) {
  const auto json = ParseJson(text);
  if (!json) return std::nullopt;
  Record record{};
  // A decoder's Error tests true when decoding failed, so a half-filled record never gets out.
  if (decode(*json, record)) return std::nullopt;
  return record;
}

}  // namespace

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  // std::from_chars takes a minus but no plus, so the plus is cut off here; "+-5" must not then
  // pass as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses "", a lone "+", "12a" (parsing stops before the end) and values beyond 64 bits.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<std::int64_t>> ParseIntegerList(std::string_view text) {
  const auto json = ParseJson(text);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<std::int64_t> values;
  values.reserve(json->size());
  for (const Proxy::Json& element : *json) {
    const auto value = JsonInteger(element);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::optional<Proxy::ItemConfig> ParseItemConfig(std::string_view text) {
  return ParseRecord<Proxy::ItemConfig>(text, Proxy::DecodeItemConfig);
}

std::optional<Proxy::Config> ParseConfig(std::string_view text) {
  return ParseRecord<Proxy::Config>(text, Proxy::DecodeConfig);
}

}  // namespace qor::Api
