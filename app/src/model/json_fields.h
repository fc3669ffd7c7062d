#pragma once
// Reading and writing the members of the App's JSON records. Keys keep their order (ordered_json),
// because several records and the control API are order-sensitive and Qt's JSON sorts keys.
//
// A required member must be present with the right kind; an optional one may be absent or null,
// but when present it must have the right kind too. Readers give up on the first mismatch.

#include <QString>
#include <concepts>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace qor::app {

using Json = nlohmann::ordered_json;

// One member's value with its kind checked; false leaves `out` untouched.
bool readValue(const Json& value, QString& out);
bool readValue(const Json& value, qint64& out);
bool readValue(const Json& value, int& out);
bool readValue(const Json& value, double& out);  // any JSON number
bool readValue(const Json& value, bool& out);
bool readValue(const Json& value, Json& out);  // a list: any JSON array

template <class T>
bool readRequired(const Json& object, const char* key, T& out) {
  const auto found = object.find(key);
  return found != object.end() && readValue(*found, out);
}

template <class T>
bool readOptional(const Json& object, const char* key, std::optional<T>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    out.reset();
    return true;
  }
  T value{};
  if (!readValue(*found, value)) return false;
  out = std::move(value);
  return true;
}

// An optional member that is itself a record, read with that record's own reader.
template <class Record>
bool readOptionalRecord(const Json& object, const char* key, std::optional<Record>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    out.reset();
    return true;
  }
  out = Record::fromJson(*found);
  return out.has_value();
}

inline Json toJsonValue(const QString& text) { return text.toStdString(); }
inline Json toJsonValue(qint64 number) { return number; }
inline Json toJsonValue(int number) { return number; }
inline Json toJsonValue(double number) { return number; }
inline Json toJsonValue(bool flag) { return flag; }
inline Json toJsonValue(const Json& value) { return value; }

// clang-format 14 runs a requires clause into the declaration after it.
// clang-format off
template <class Record>
  requires requires(const Record& record) { record.toJson(); }
Json toJsonValue(const Record& record) {
  return record.toJson();
}
// clang-format on

// Absent members are written as null, so every record keeps all of its keys.
template <class T>
Json toJsonValue(const std::optional<T>& value) {
  return value ? toJsonValue(*value) : Json(nullptr);
}

// A record type with its own reader, such as LoginInfoModel inside LoginModel.
template <class T>
concept JsonRecord = requires(const Json& json) {
  { T::fromJson(json) } -> std::same_as<std::optional<T>>;
};

// The member's kind follows from its type: a plain member is required, an optional one may be
// absent or null, and an optional record is read with that record's own reader.
template <class T>
bool readMember(const Json& object, const char* key, T& out) {
  return readRequired(object, key, out);
}

template <class T>
bool readMember(const Json& object, const char* key, std::optional<T>& out) {
  if constexpr (JsonRecord<T>) {
    return readOptionalRecord(object, key, out);
  } else {
    return readOptional(object, key, out);
  }
}

// One row of a record's field table: the key and how to read and write its member. A record
// names each key once, in its table, and the table's order is the order of writing.
template <class Record>
struct Field {
  const char* key;
  // Null for a member that is written but never read.
  std::function<bool(const Json& object, const char* key, Record& record)> read;
  std::function<Json(const Record& record)> write;
};

template <class Record>
using FieldTable = std::vector<Field<Record>>;

template <class Record, class T>
Field<Record> field(const char* key, T Record::*member) {
  return {key,
          [member](const Json& object, const char* name, Record& record) {
            return readMember(object, name, record.*member);
          },
          [member](const Record& record) { return toJsonValue(record.*member); }};
}

// A member that is written but never read back, such as a list's own selection mark.
template <class Record, class T>
Field<Record> writtenOnly(const char* key, T Record::*member) {
  return {key, nullptr, [member](const Record& record) { return toJsonValue(record.*member); }};
}

// Reads every field of the table; nothing unless `json` is an object and every field reads.
template <class Record>
std::optional<Record> readFields(const Json& json, const FieldTable<Record>& fields) {
  if (!json.is_object()) return std::nullopt;
  Record record;
  for (const auto& each : fields) {
    if (each.read && !each.read(json, each.key, record)) return std::nullopt;
  }
  return record;
}

template <class Record>
Json writeFields(const Record& record, const FieldTable<Record>& fields) {
  Json json = Json::object();
  for (const auto& each : fields) json[each.key] = each.write(record);
  return json;
}

}  // namespace qor::app
