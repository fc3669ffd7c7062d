#pragma once
// Reading and writing the members of the App's JSON records. Keys keep their order (ordered_json),
// because several records and the control API are order-sensitive and Qt's JSON sorts keys.
//
// A required member must be present with the right kind; an optional one may be absent or null,
// but when present it must have the right kind too. Readers give up on the first mismatch.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace qor::app {

using Json = nlohmann::ordered_json;

// One member's value with its kind checked; false leaves `out` untouched.
bool readValue(const Json& value, QString& out);
bool readValue(const Json& value, qint64& out);
bool readValue(const Json& value, int& out);
bool readValue(const Json& value, double& out);  // any JSON number
bool readValue(const Json& value, bool& out);
bool readValue(const Json& value, Json& out);    // a list: any JSON array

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

template <class Record>
  requires requires(const Record& record) { record.toJson(); }
Json toJsonValue(const Record& record) {
  return record.toJson();
}

// Absent members are written as null, so every record keeps all of its keys.
template <class T>
Json toJsonValue(const std::optional<T>& value) {
  return value ? toJsonValue(*value) : Json(nullptr);
}

}  // namespace qor::app
