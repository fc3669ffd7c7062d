#pragma once
// The account's upstream settings in the sign-in answer (`proxy_domain`); the four continent
// members name the upstream server of each proxy server region.

#include <optional>

#include "model/json_fields.h"

namespace qor::app {

struct ProxyDomainModel {
  std::optional<qint64> id;
  std::optional<qint64> uid;
  std::optional<QString> username;
  std::optional<qint64> status;
  std::optional<qint64> expire_time;
  std::optional<qint64> create_time;
  std::optional<QString> common_continent;  // region "Common"
  std::optional<QString> us_continent;      // region "NA"
  std::optional<QString> sg_continent;      // region "AS"
  std::optional<QString> de_continent;      // region "EU"
  std::optional<QString> type;

  static std::optional<ProxyDomainModel> fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const ProxyDomainModel&, const ProxyDomainModel&) = default;
};

}  // namespace qor::app
