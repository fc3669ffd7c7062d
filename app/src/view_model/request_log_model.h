#pragma once
// The request log panel's rows: the entries shown (after the filters), newest first, with the
// texts each column shows. Replacing the rows changes only what differs: entries that are new are
// inserted, ones that changed (a tunnel completed) are updated in place, ones filtered out or
// dropped by the core are removed. The rows are always in descending id order, so no replacement
// ever needs a reset and the view keeps its delegates and its scroll position.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/request_log_entry.h"

namespace qor::app {

class RequestLogModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the request log view model")

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TimeTextRole,      // "14:03:27", local time
    ProtocolTextRole,  // "SOCKS5", "CONNECT" or "HTTP"
    TargetRole,        // "ip.sim:80"
    RequestLineRole,   // "GET /a/b" for plain HTTP, else empty
    ResultKeyRole,     // translation key of the result: "OK", "Live", "Upstream refused", …
    FailedRole,
    LiveRole,
    ErrorRole,       // the failure's text, or empty
    StatusTextRole,  // "200", or "–" when there was no answer
    UpTextRole,      // "1.5 KB", client → upstream
    DownTextRole,
    DurationTextRole,  // "340 ms", "2.5 s"
    ConnectTextRole,   // time to the upstream's answer, or empty when it never answered
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<RequestLogEntry>& rows() const { return _rows; }
  // Makes the rows equal to `entries` (highest id first) with the fewest row changes.
  void replace(std::vector<RequestLogEntry> entries);

  static QString protocolText(const QString& protocol);
  static QString resultKey(const QString& result);
  static QString durationText(qint64 ms);

 private:
  std::vector<RequestLogEntry> _rows;
};

}  // namespace qor::app
