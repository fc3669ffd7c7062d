/*
 * Turns log entries into CSV text: an entry becomes a list of column texts, and that list, like
 * the header's, goes through the same quoting and joining step. Columns pair up by position alone,
 * so a change to `fields` needs the same change in the header of `requestLogCsv`.
 */
#include "view_model/request_log_csv.h"

#include <QDateTime>
#include <QStringList>

namespace qor::app {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QStringList fields(const RequestLogEntry& entry) {
  // Values go out raw, not as the panel words them: the result keeps the core's own name and a
  // negative connect time keeps its sign.
  return {QDateTime::fromMSecsSinceEpoch(entry.timeMs, Qt::UTC).toString(Qt::ISODateWithMs),
          QString::number(entry.port),
          entry.client,
          entry.protocol,
          entry.target,
          entry.method,
          entry.path,
          entry.result,
          entry.error,
          QString::number(entry.status),
          entry.session,
          QString::number(entry.up),
          QString::number(entry.down),
          QString::number(entry.connectMs),
          QString::number(entry.durationMs)};
}

QString line(const QStringList& values) {
  QStringList quoted;
  // Quoted one by one before the join, so the separating commas stay bare.
  for (const QString& value : values) quoted.append(csvField(value));
  return quoted.join(QLatin1Char(',')) + kLineEnd;
}

}  // namespace

QString csvField(const QString& text) {
  const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                           text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (!needsQuotes) return text;
  // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
  // a,"b" becomes "a,""b""".
  QString doubled = text;
  doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString requestLogCsv(const std::vector<RequestLogEntry>& entries) {
  QString text =
      line({QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("client"),
            QStringLiteral("protocol"), QStringLiteral("target"), QStringLiteral("method"),
            QStringLiteral("path"), QStringLiteral("result"), QStringLiteral("error"),
            QStringLiteral("status"), QStringLiteral("session"), QStringLiteral("up"),
            QStringLiteral("down"), QStringLiteral("connect_ms"), QStringLiteral("duration_ms")});
  for (const RequestLogEntry& entry : entries) text += line(fields(entry));
  return text;
}

}  // namespace qor::app
