#pragma once
// The account part of the sign-in answer (`info`).

#include <optional>

#include "model/json_fields.h"

namespace qor::app {

struct LoginInfoModel {
  QString email;
  QString username;  // the account name
  QString pwd;       // the account password as the service encrypts it (see decryptPayload)
  qint64 ip_nums = 0;
  std::optional<QString> areas;
  std::optional<qint64> level;
  std::optional<double> total_money;

  static std::optional<LoginInfoModel> fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const LoginInfoModel&, const LoginInfoModel&) = default;
};

}  // namespace qor::app
