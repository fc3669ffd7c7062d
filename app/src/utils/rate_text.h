#pragma once

#include <QString>

namespace qor::app {

// A rate for the table and the chart: "0 B/s", "512 B/s", "1.5 KB/s", "12 MB/s" (1 KB = 1024 B),
// three significant figures at most.
QString rateText(double octetsPerSecond);

}  // namespace qor::app
