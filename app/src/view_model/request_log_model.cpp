/*
 * Serves log entries to a list view as ready-made column texts and takes in a new set through
 * row-level inserts, updates and removals. `replace` works in two passes: it first removes the
 * rows that are gone, then walks both lists together to insert and update. It relies on the new
 * list's ids being unique and strictly descending. The static text helpers hold no state.
 */
#include "view_model/request_log_model.h"

#include <QDateTime>
#include <unordered_set>

#include "utils/rate_text.h"

namespace qor::app {

int RequestLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant RequestLogModel::data(const QModelIndex& index, int role) const {
  // Turns away positions outside the rows, so the unchecked element access below stays in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const RequestLogEntry& entry = _rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return entry.id;
    case TimeTextRole:
      return QDateTime::fromMSecsSinceEpoch(entry.timeMs).toString(QStringLiteral("HH:mm:ss"));
    case ProtocolTextRole:
      return protocolText(entry.protocol);
    case Qt::DisplayRole:
    case TargetRole:
      return entry.target;
    case RequestLineRole:
      return entry.method.isEmpty() ? QString() : entry.method + QLatin1Char(' ') + entry.path;
    case ResultKeyRole:
      return resultKey(entry.result);
    case FailedRole:
      return entry.failed();
    case LiveRole:
      return entry.live;
    case ErrorRole:
      return entry.error;
    case StatusTextRole:
      // Zero and below count as no answer.
      return entry.status > 0 ? QString::number(entry.status) : QStringLiteral("–");
    case UpTextRole:
      return sizeText(static_cast<double>(entry.up));
    case DownTextRole:
      return sizeText(static_cast<double>(entry.down));
    case DurationTextRole:
      return durationText(entry.durationMs);
    case ConnectTextRole:
      return entry.connectMs < 0 ? QString() : durationText(entry.connectMs);
    default:
      return {};
  }
}

QHash<int, QByteArray> RequestLogModel::roleNames() const {
  return {{IdRole, "entryId"},
          {TimeTextRole, "timeText"},
          {ProtocolTextRole, "protocolText"},
          {TargetRole, "target"},
          {RequestLineRole, "requestLine"},
          {ResultKeyRole, "resultKey"},
          {FailedRole, "failed"},
          {LiveRole, "live"},
          {ErrorRole, "error"},
          {StatusTextRole, "statusText"},
          {UpTextRole, "upText"},
          {DownTextRole, "downText"},
          {DurationTextRole, "durationText"},
          {ConnectTextRole, "connectText"}};
}

void RequestLogModel::replace(std::vector<RequestLogEntry> entries) {
  std::unordered_set<qint64> kept;
  for (const RequestLogEntry& entry : entries) kept.insert(entry.id);
  // Rows that are gone, from the bottom up so the positions stay valid; runs go as one removal.
  for (int last = rowCount() - 1; last >= 0; --last) {
    // With rows 9, 7, 6, 4 and entries 10, 9, 8, 6, this pass removes 4, then 7, and leaves 9, 6.
    if (kept.contains(_rows[static_cast<std::size_t>(last)].id)) continue;
    int first = last;
    while (first > 0 && !kept.contains(_rows[static_cast<std::size_t>(first - 1)].id)) --first;
    // Must come before the erase and name the old positions, since views and persistent indexes
    // adjust by them.
    beginRemoveRows({}, first, last);
    _rows.erase(_rows.begin() + first, _rows.begin() + last + 1);
    endRemoveRows();
    // The loop's own decrement then goes to `first - 1`, which is either a kept row or the end of
    // the loop.
    last = first;
  }
  // Both lists are in descending id order now, the rows a subsequence of `entries`: insert the
  // runs of new entries where they fall and update the rows that changed.
  std::size_t row = 0;
  while (row < entries.size()) {
    // Everything before `row` already equals `entries`, so one position serves both lists.
    if (row < _rows.size() && _rows[row].id == entries[row].id) {
      if (_rows[row] != entries[row]) {
        _rows[row] = entries[row];
        // No roles are named in the signal, so the view reads all of the row's texts again.
        const QModelIndex changed = index(static_cast<int>(row));
        emit dataChanged(changed, changed);
      }
      ++row;
      continue;
    }
    // The run takes entries with ids above the row now at this position, or all that are left once
    // the rows have run out. In the example 10 goes in before 9, then 8 before 6. Unique,
    // descending ids make each run at least one entry long, which is what moves the loop on.
    std::size_t end = row;
    while (end < entries.size() && (row >= _rows.size() || entries[end].id > _rows[row].id)) ++end;
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(end) - 1);
    _rows.insert(_rows.begin() + static_cast<std::ptrdiff_t>(row),
                 entries.begin() + static_cast<std::ptrdiff_t>(row),
                 entries.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    row = end;
  }
}

QString RequestLogModel::protocolText(const QString& protocol) {
  if (protocol == QLatin1String("socks5")) return QStringLiteral("SOCKS5");
  if (protocol == QLatin1String("connect")) return QStringLiteral("CONNECT");
  if (protocol == QLatin1String("http")) return QStringLiteral("HTTP");
  return protocol;
}

// An unknown cause (a newer core) shows as the core names it.
QString RequestLogModel::resultKey(const QString& result) {
  if (result == QLatin1String("ok")) return QStringLiteral("OK");
  if (result == QLatin1String("open")) return QStringLiteral("Live");
  if (result == QLatin1String("client_handshake")) return QStringLiteral("Client handshake failed");
  if (result == QLatin1String("upstream_unreachable"))
    return QStringLiteral("Upstream unreachable");
  if (result == QLatin1String("upstream_refused")) return QStringLiteral("Upstream refused");
  if (result == QLatin1String("upstream_timeout")) return QStringLiteral("Upstream timed out");
  return result;
}

QString RequestLogModel::durationText(qint64 ms) {
  // A negative time shows as 0 ms.
  if (ms < 1000) return QStringLiteral("%1 ms").arg(std::max<qint64>(ms, 0));
  if (ms < 60'000) return QStringLiteral("%1 s").arg(static_cast<double>(ms) / 1000.0, 0, 'f', 1);
  // 125000 ms gives 2 min 5 s; what is left below a second is cut, not rounded.
  return QStringLiteral("%1 min %2 s").arg(ms / 60'000).arg(ms % 60'000 / 1000);
}

}  // namespace qor::app
