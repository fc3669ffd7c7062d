#pragma once
// The sign-in answer's payload, kept as the stored sign-in record. An empty record (every member
// absent) stands for "signed out".

#include <optional>

#include "model/login_info_model.h"
#include "model/proxy_domain_model.h"

namespace qor::app {

struct LoginModel {
  std::optional<LoginInfoModel> info;
  std::optional<ProxyDomainModel> proxy_domain;
  std::optional<qint64> balance;  // traffic balance in megabytes
  std::optional<QString> inviter_url;
  std::optional<QString> ip;
  std::optional<QString> pay_desk_url;
  std::optional<QString> s;
  std::optional<QString> session_id;
  std::optional<QString> referral_url;

  static std::optional<LoginModel> fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const LoginModel&, const LoginModel&) = default;
};

}  // namespace qor::app
