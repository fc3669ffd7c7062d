#pragma once
// One connection or plain-HTTP request through a proxy, as the core's /getRequestLog reports it.

#include <QString>
#include <optional>
#include <vector>

#include "model/json_fields.h"

namespace qor::app {

struct RequestLogEntry {
  qint64 id = 0;      // per proxy, from 1 in opening order
  qint64 change = 0;  // the change number of the entry's last update
  qint64 timeMs = 0;  // when it opened, ms since the epoch
  int port = 0;
  QString client;    // "127.0.0.1:53412"
  QString protocol;  // "socks5", "connect" or "http"
  QString target;    // "ip.sim:80"
  QString method;    // plain HTTP only
  QString path;      // plain HTTP only, without the query
  bool live = false;
  QString result;  // "ok", "open" or a failure cause
  QString error;   // the failure's text; empty otherwise
  int status = 0;  // the answer's status; 0 when none
  QString session;
  qint64 up = 0;  // octets client → upstream
  qint64 down = 0;
  qint64 connectMs = -1;  // until the upstream answered; -1 when it never did
  qint64 durationMs = 0;

  // Neither a success nor still open.
  bool failed() const;

  friend bool operator==(const RequestLogEntry&, const RequestLogEntry&) = default;

  static std::optional<RequestLogEntry> fromJson(const Json& json);
  // The payload's `entries` in their order; ones that do not read are left out.
  static std::vector<RequestLogEntry> listFromPayload(const Json& payload);
};

}  // namespace qor::app
