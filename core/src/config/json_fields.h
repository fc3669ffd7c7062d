#pragma once
// Tolerant decoding of JSON objects into records: keys match without regard to letter case,
// unknown keys are ignored, absent or null members leave a field as it was, and a value of the
// wrong kind is an error (decoding goes on; the first error is returned).

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace qor::Proxy::json_fields {

using Json = nlohmann::ordered_json;

// Decodes one member's (non-null) value; `where` names the field for error texts.
using Decoder = std::function<Error(const Json& value, const std::string& where)>;

struct Field {
  std::string_view key;
  Decoder decode;
};

Error DecodeObject(const Json& object, std::string_view type_name, const std::vector<Field>& fields);

Decoder Int(std::int64_t& target);
Decoder Text(std::string& target);
Decoder TextList(std::optional<std::vector<std::string>>& target);

// Lists of records: each element starts from a fresh T and is decoded by `decode_element`.
template <class T>
Decoder List(std::vector<T>& target, std::function<Error(const Json&, T&)> decode_element);

Error KindError(const Json& value, const std::string& where, std::string_view wanted);

template <class T>
Decoder List(std::vector<T>& target, std::function<Error(const Json&, T&)> decode_element) {
  return [&target, decode_element](const Json& value, const std::string& where) -> Error {
    if (!value.is_array()) return KindError(value, where, "[]" + where);
    std::vector<T> decoded;
    decoded.reserve(value.size());
    Error first;
    for (const Json& element : value) {
      T record{};
      if (!element.is_null()) {
        Error err = decode_element(element, record);
        if (err && !first) first = err;
      }
      decoded.push_back(std::move(record));
    }
    target = std::move(decoded);
    return first;
  };
}

}  // namespace qor::Proxy::json_fields
