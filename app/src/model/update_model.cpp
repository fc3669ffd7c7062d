/*
 * Maps the update check's answer to a record and back, with one table of names and members used
 * for reading and writing alike.
 */
#include "model/update_model.h"

namespace qor::app {

namespace {

const FieldTable<UpdateModel>& fields() {
  // Initialised once, on the first call; the returned reference stays valid for later callers
  // until the program ends.
  static const FieldTable<UpdateModel> table = {
      field("desc", &UpdateModel::desc),
      field("down_url", &UpdateModel::down_url),
      field("force_update", &UpdateModel::force_update),
      field("show_version", &UpdateModel::show_version),
      field("version", &UpdateModel::version),
      field("download_path", &UpdateModel::download_path),
      field("exec_type", &UpdateModel::exec_type),
      field("website_domain", &UpdateModel::website_domain),
  };
  return table;
}

}  // namespace

std::optional<UpdateModel> UpdateModel::fromJson(const Json& json) {
  return readFields(json, fields());
}

Json UpdateModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
