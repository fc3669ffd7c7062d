#include "config/json_fields.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace qor::Proxy::json_fields {

namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An exact key wins over a case-insensitive one.
const Field* FindField(const std::vector<Field>& fields, std::string_view key) {
  for (const Field& field : fields)
    if (field.key == key) return &field;
  for (const Field& field : fields)
    if (EqualFold(field.key, key)) return &field;
  return nullptr;
}

std::string KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return "string";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    case Json::value_t::number_float:
      return "number " + value.dump();
    default:
      return "number";
  }
}

}  // namespace

Error KindError(const Json& value, const std::string& where, std::string_view wanted) {
  return Error("json: cannot unmarshal " + KindName(value) + " into field " + where + " of type " +
               std::string(wanted));
}

Error DecodeObject(const Json& object, std::string_view type_name, const std::vector<Field>& fields) {
  if (!object.is_object()) return KindError(object, std::string(type_name), type_name);
  Error first;
  // Members are taken in document order, so if "port": 80 and then "PORT": 81 occur, both reach
  // the same field and 81 stays.
  for (const auto& [key, value] : object.items()) {
    const Field* field = FindField(fields, key);
    if (field == nullptr || value.is_null()) continue;
    Error err = field->decode(value, std::string(type_name) + "." + std::string(field->key));
    if (err && !first) first = err;
  }
  return first;
}

Decoder Int(std::int64_t& target) {
  return [&target](const Json& value, const std::string& where) -> Error {
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too. So -1 goes through this branch, 80 through the next, and 9223372036854775808, one past
    // the int64 maximum, through neither and becomes an error. Floating-point numbers are refused
    // as well, 1.0 included.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      target = value.get<std::int64_t>();
      return {};
    }
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      target = static_cast<std::int64_t>(value.get<std::uint64_t>());
      return {};
    }
    return KindError(value, where, "int64");
  };
}

Decoder Text(std::string& target) {
  return [&target](const Json& value, const std::string& where) -> Error {
    if (!value.is_string()) return KindError(value, where, "string");
    target = value.get<std::string>();
    return {};
  };
}

Decoder TextList(std::optional<std::vector<std::string>>& target) {
  return [&target](const Json& value, const std::string& where) -> Error {
    if (!value.is_array()) return KindError(value, where, "[]string");
    std::vector<std::string> list;
    Error first;
    for (const Json& element : value) {
      std::string text;
      if (element.is_string()) {
        text = element.get<std::string>();
      } else if (!element.is_null() && !first) {
        first = KindError(element, where, "string");
      }
      // An element that is not text still keeps its place: ["a", null, 5] stores "a", "", "" and
      // returns an error for the 5.
      list.push_back(std::move(text));
    }
    target = std::move(list);
    return first;
  };
}

}  // namespace qor::Proxy::json_fields
