#pragma once
// A proxy's local addresses as text to paste elsewhere, in the formats the extract dialog offers.

#include <QString>
#include <QStringList>

namespace qor::app {

enum class ExportFormat { HostPort, Socks5, Http, Csv, Json };

// The formats' labels, in ExportFormat's order.
QStringList exportFormatLabels();

// One line (or record) per port, ports firstPort … firstPort + count - 1 on `host`:
//   HostPort  127.0.0.1:10000        Socks5  socks5://127.0.0.1:10000
//   Http      http://127.0.0.1:10000 Csv     "host,port" then 127.0.0.1,10000
//   Json      [{"host":"127.0.0.1","port":10000}, …], one object per line
// Every line ends with a line feed.
QString exportText(ExportFormat format, const QString& host, int firstPort, int count);

}  // namespace qor::app
