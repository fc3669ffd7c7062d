#pragma once
// One configured proxy as the control API lists it. `isSelected` is the list's own check mark:
// never read, false on every record read, written last.

#include <optional>
#include <vector>

#include "model/json_fields.h"

namespace qor::app {

struct ProxyModel {
  int index = 0;
  QString name;
  QString zone;
  std::optional<QString> country;  // upper case
  QString state;
  QString city;
  QString asn;
  std::optional<QString> proxy_url;
  std::optional<QString> proxy_server_region;
  qint64 session_time = 0;
  int ip_type = 0;  // 1 rotating, 2 sticky
  int port = 0;
  int multiply = 0;
  std::optional<Json> open_ports;  // a list
  bool isSelected = false;

  static std::optional<ProxyModel> fromJson(const Json& json);
  // The proxies of a /getProxyDetailList payload (`contact.proxies`); entries that do not read
  // are left out, and a payload without the list gives none.
  static std::vector<ProxyModel> listFromPayload(const Json& payload);
  // The payload's `contact.proxies` list as sent; null when it has none.
  static const Json* rawListIn(const Json& payload);
  Json toJson() const;

  friend bool operator==(const ProxyModel&, const ProxyModel&) = default;
};

}  // namespace qor::app
