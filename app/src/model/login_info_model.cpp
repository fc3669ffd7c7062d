/*
 * Maps the account record to and from JSON through one field table. email, username, pwd and
 * ip_nums must be present, or the whole record fails to read; areas, level and total_money may be
 * absent or null and are written back as null.
 */
#include "model/login_info_model.h"

namespace qor::app {

namespace {

const FieldTable<LoginInfoModel>& fields() {
  static const FieldTable<LoginInfoModel> table = {
      field("email", &LoginInfoModel::email),
      field("username", &LoginInfoModel::username),
      field("pwd", &LoginInfoModel::pwd),
      field("ip_nums", &LoginInfoModel::ip_nums),
      field("areas", &LoginInfoModel::areas),
      field("level", &LoginInfoModel::level),
      field("total_money", &LoginInfoModel::total_money),
  };
  return table;
}

}  // namespace

std::optional<LoginInfoModel> LoginInfoModel::fromJson(const Json& json) {
  return readFields(json, fields());
}

Json LoginInfoModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
