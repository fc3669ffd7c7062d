#pragma once
// Canned /getRequestLog answers for the request log tests: entries made from a few fields.

#include <QList>
#include <QString>

#include "model/json_fields.h"

namespace qor::test {

using qor::app::Json;

// One entry; the fields not given are those of a good plain-HTTP request to ip.sim.
struct Fake {
  qint64 id;
  qint64 change;
  QString result = QStringLiteral("ok");
  QString target = QStringLiteral("ip.sim:80");
  int status = 200;
  QString error;
  QString protocol = QStringLiteral("http");
  QString path = QStringLiteral("/");
};

inline Json entryJson(const Fake& fake) {
  const bool live = fake.result == QLatin1String("open");
  const bool http = fake.protocol == QLatin1String("http");
  return {{"id", fake.id},
          {"change", fake.change},
          {"time", 1797500000123 + fake.id * 1000},
          {"port", 10000},
          {"client", "127.0.0.1:53412"},
          {"protocol", fake.protocol.toStdString()},
          {"target", fake.target.toStdString()},
          {"method", http ? "GET" : ""},
          {"path", http ? fake.path.toStdString() : ""},
          {"live", live},
          {"result", fake.result.toStdString()},
          {"error", fake.error.toStdString()},
          {"status", fake.status},
          {"session", ""},
          {"up", 100 * fake.id},
          {"down", 2000 * fake.id},
          {"connect_ms", fake.result == QLatin1String("upstream_unreachable") ? -1 : 12},
          {"duration_ms", live ? 0 : 340}};
}

// The whole envelope, as the core answers.
inline Json logAnswer(qint64 changed, const QList<Fake>& entries, bool enabled = true,
                      int capacity = 1000) {
  Json list = Json::array();
  for (const Fake& fake : entries) list.push_back(entryJson(fake));
  return Json{{"code", 1},
              {"msg", "ok"},
              {"data",
               {{"index", 5},
                {"enabled", enabled},
                {"capacity", capacity},
                {"changed", changed},
                {"entries", list}}}};
}

}  // namespace qor::test
