/*
 * Converts the sign-in record to and from JSON through one table of names and members, so both
 * directions stay in step.
 */
#include "model/login_model.h"

namespace qor::app {

namespace {

const FieldTable<LoginModel>& fields() {
  // Built on the first call and shared afterwards. A renamed entry no longer matches records
  // stored under its old name.
  static const FieldTable<LoginModel> table = {
      field("info", &LoginModel::info),
      field("proxy_domain", &LoginModel::proxy_domain),
      field("balance", &LoginModel::balance),
      field("inviter_url", &LoginModel::inviter_url),
      field("ip", &LoginModel::ip),
      field("pay_desk_url", &LoginModel::pay_desk_url),
      field("s", &LoginModel::s),
      field("session_id", &LoginModel::session_id),
      field("referral_url", &LoginModel::referral_url),
  };
  return table;
}

}  // namespace

std::optional<LoginModel> LoginModel::fromJson(const Json& json) {
  return readFields(json, fields());
}

Json LoginModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
