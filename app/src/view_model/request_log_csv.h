#pragma once
// The request log as CSV (RFC 4180): a header line, then one line per entry in the order given,
// lines ended by CR LF. A field holding a comma, a quote or a line break is quoted, its quotes
// doubled. Times are UTC in ISO 8601 with milliseconds, so a file reads the same anywhere.

#include <QString>
#include <vector>

#include "model/request_log_entry.h"

namespace qor::app {

QString csvField(const QString& text);
QString requestLogCsv(const std::vector<RequestLogEntry>& entries);

}  // namespace qor::app
