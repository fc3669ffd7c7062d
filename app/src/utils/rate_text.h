#pragma once

#include <QString>

namespace qor::app {

// An amount for the request log: "0 B", "512 B", "1.5 KB", "12 MB" (1 KB = 1024 B), three
// significant figures at most.
QString sizeText(double octets);
// A rate for the table and the chart: "0 B/s", "512 B/s", "1.5 KB/s", "12 MB/s".
QString rateText(double octetsPerSecond);

}  // namespace qor::app
