#include "view_model/export_formats.h"

namespace qor::app {

QStringList exportFormatLabels() {
  // A label's position is its enum value, so both lists must change together.
  return {QStringLiteral("host:port"), QStringLiteral("socks5://"), QStringLiteral("http://"),
          QStringLiteral("CSV"), QStringLiteral("JSON")};
}

QString exportText(ExportFormat format, const QString& host, int firstPort, int count) {
  QString text;
  if (format == ExportFormat::Csv) text += QStringLiteral("host,port\n");
  if (format == ExportFormat::Json) text += QStringLiteral("[\n");
  for (int i = 0; i < count; ++i) {
    const QString port = QString::number(firstPort + i);
    switch (format) {
      case ExportFormat::HostPort:
        text += host + QLatin1Char(':') + port;
        break;
      case ExportFormat::Socks5:
        text += QStringLiteral("socks5://") + host + QLatin1Char(':') + port;
        break;
      case ExportFormat::Http:
        text += QStringLiteral("http://") + host + QLatin1Char(':') + port;
        break;
      case ExportFormat::Csv:
        text += host + QLatin1Char(',') + port;
        break;
      case ExportFormat::Json:
        text += QStringLiteral("  {\"host\":\"%1\",\"port\":%2}").arg(host, port);
        if (i + 1 < count) text += QLatin1Char(',');
        break;
    }
    text += QLatin1Char('\n');
  }
  if (format == ExportFormat::Json) text += QStringLiteral("]\n");
  return text;
}

}  // namespace qor::app
