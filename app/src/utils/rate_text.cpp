#include "utils/rate_text.h"

#include <array>
#include <cmath>

namespace qor::app {

QString sizeText(double octets) {
  static constexpr std::array<const char*, 4> kUnits{"B", "KB", "MB", "GB"};
  double value = std::max(0.0, octets);
  std::size_t unit = 0;
  while (unit + 1 < kUnits.size() && value >= 1000) {
    value /= 1024;
    ++unit;
  }
  const int decimals = unit == 0 || value >= 100 ? 0 : value >= 10 ? 1 : 2;
  QString number = QString::number(value, 'f', decimals);
  if (decimals > 0) {
    while (number.endsWith(QLatin1Char('0'))) number.chop(1);
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
  }
  return number + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString rateText(double octetsPerSecond) {
  return sizeText(octetsPerSecond) + QStringLiteral("/s");
}

}  // namespace qor::app
