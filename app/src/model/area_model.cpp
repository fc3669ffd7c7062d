/*
 * Reads and writes countries through one field table, which fixes the keys and their order for
 * both directions. The flag is worked out again on each read.
 */
#include "model/area_model.h"

namespace qor::app {

namespace {

// `flag` is derived from `name` and never stored.
const FieldTable<AreaModel>& fields() {
  static const FieldTable<AreaModel> table = {
      field("en_name", &AreaModel::enName),
      field("name", &AreaModel::name),
  };
  return table;
}

}  // namespace

AreaModel AreaModel::random() {
  // The flag is set by hand, as lower-casing the name would give "random".
  return {QStringLiteral("Random"), QStringLiteral("peer"), QStringLiteral("Random")};
}

std::optional<AreaModel> AreaModel::fromJson(const Json& json) {
  auto model = readFields(json, fields());
  // A name of "US" gives the flag "us".
  if (model) model->flag = model->name.toLower();
  return model;
}

std::vector<AreaModel> AreaModel::listFromJson(const Json& list) {
  std::vector<AreaModel> areas;
  if (!list.is_array()) return areas;
  for (const auto& entry : list) {
    if (auto area = fromJson(entry)) areas.push_back(std::move(*area));
  }
  return areas;
}

Json AreaModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
