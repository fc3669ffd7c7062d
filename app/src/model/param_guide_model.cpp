/*
 * Writes one row of the parameter guide as JSON, taking names and members from a single table.
 */
#include "model/param_guide_model.h"

namespace qor::app {

namespace {

const FieldTable<ParamGuideModel>& fields() {
  // A static local, so the table is built once, on first use.
  static const FieldTable<ParamGuideModel> table = {
      field("name", &ParamGuideModel::name),
      field("type", &ParamGuideModel::type),
      field("required", &ParamGuideModel::required),
      field("explanation", &ParamGuideModel::explanation),
  };
  return table;
}

}  // namespace

Json ParamGuideModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
