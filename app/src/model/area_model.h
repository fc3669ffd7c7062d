#pragma once
// One country of the area lists. The flag image is "images/country/" + flag + ".png".

#include <optional>
#include <vector>

#include "model/json_fields.h"

namespace qor::app {

struct AreaModel {
  QString enName;
  QString flag;  // `name` in lower case
  QString name;

  // The entry every country list starts with: no country, the service picks one.
  static AreaModel random();

  static std::optional<AreaModel> fromJson(const Json& json);
  // Reads every entry of a country list; entries that are not countries are left out.
  static std::vector<AreaModel> listFromJson(const Json& list);
  Json toJson() const;  // `en_name` and `name` only

  friend bool operator==(const AreaModel&, const AreaModel&) = default;
};

}  // namespace qor::app
