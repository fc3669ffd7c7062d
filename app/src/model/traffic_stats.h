#pragma once
// One proxy's traffic as the core's /getProxyStats reports it.

#include <QString>
#include <vector>

#include "model/json_fields.h"

namespace qor::app {

struct TrafficStats {
  int index = 0;
  QString status;       // "working", "failing" or "idle"
  QString lastFailure;  // the latest failure's text; empty when there was none
  qint64 up = 0;        // octets client → upstream since the proxy's ports opened
  qint64 down = 0;      // octets upstream → client

  static std::optional<TrafficStats> fromJson(const Json& json);
  // The entries of a payload's `proxies`; ones that do not read are left out.
  static std::vector<TrafficStats> listFromPayload(const Json& payload);
};

}  // namespace qor::app
