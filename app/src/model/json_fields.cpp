/*
 * Checks a JSON value's kind and range before converting it, so a mismatch returns false and
 * nothing is coerced.
 */
#include "model/json_fields.h"

#include <cstdint>
#include <limits>

namespace qor::app {

bool readValue(const Json& value, QString& out) {
  if (!value.is_string()) return false;
  out = QString::fromStdString(value.get_ref<const std::string&>());
  return true;
}

bool readValue(const Json& value, qint64& out) {
  if (!value.is_number_integer()) return false;
  // A number above the signed maximum, such as 9223372036854775808, would turn negative in the
  // conversion.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
    return false;
  }
  out = value.get<qint64>();
  return true;
}

bool readValue(const Json& value, int& out) {
  qint64 number = 0;
  if (!readValue(value, number)) return false;
  // Reading through qint64 first lets 2147483648 be refused here instead of wrapping.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    return false;
  }
  out = static_cast<int>(number);
  return true;
}

bool readValue(const Json& value, double& out) {
  // Integers pass too, so 5 reads as 5.0, while the integer readers refuse 5.0.
  if (!value.is_number()) return false;
  out = value.get<double>();
  return true;
}

bool readValue(const Json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

bool readValue(const Json& value, Json& out) {
  if (!value.is_array()) return false;
  out = value;
  return true;
}

}  // namespace qor::app
