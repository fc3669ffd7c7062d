#include "view_model/proxy_list_model.h"

#include <QStringList>
#include <algorithm>
#include <unordered_set>

#include "utils/image_with_name.h"
#include "utils/rate_text.h"

namespace qor::app {
namespace {

// Rows are the same proxy when their core index is the same.
bool contains(const std::vector<ProxyModel>& proxies, int index) {
  // A linear scan, so the comparisons in replace grow with the product of the two list lengths.
  return std::any_of(proxies.begin(), proxies.end(),
                     [index](const ProxyModel& p) { return p.index == index; });
}

}  // namespace

// A valid parent is a row, and rows have no children, so the answer there must be 0 for views to
// treat the model as flat.
int ProxyListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant ProxyListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const ProxyModel& proxy = _rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ProxyIndexRole:
      return proxy.index;
    case Qt::DisplayRole:
    case NameRole:
      return proxy.name;
    case ZoneRole:
      return proxy.zone;
    case CountryRole:
      return proxy.country.value_or(QString());
    case StateRole:
      return proxy.state;
    case CityRole:
      return proxy.city;
    case SessionTimeRole:
      return proxy.session_time;
    case IpTypeRole:
      return proxy.ip_type;
    case PortRole:
      return proxy.port;
    case MultiplyRole:
      return proxy.multiply;
    case IsSelectedRole:
      return proxy.isSelected;
    case PortTextRole:
      return portText(proxy);
    case RegionTextRole:
      return regionText(proxy);
    case FlagSourceRole:
      return flagSource(proxy);
    case ProductKeyRole:
      return productKey(proxy);
    case SessionKeyRole:
      return sessionKey(proxy);
    case StickyRole:
      return proxy.ip_type == 2;
    case StatusRole:
      return status(proxy.index).status;
    case LastFailureRole:
      return status(proxy.index).lastFailure;
    case UpRateTextRole:
      return rateText(status(proxy.index).upRate);
    case DownRateTextRole:
      return rateText(status(proxy.index).downRate);
    default:
      return {};
  }
}

QHash<int, QByteArray> ProxyListModel::roleNames() const {
  return {{ProxyIndexRole, "proxyIndex"},
          {NameRole, "name"},
          {ZoneRole, "zone"},
          {CountryRole, "country"},
          {StateRole, "state"},
          {CityRole, "city"},
          {SessionTimeRole, "sessionTime"},
          {IpTypeRole, "ipType"},
          {PortRole, "port"},
          {MultiplyRole, "multiply"},
          {IsSelectedRole, "isSelected"},
          {PortTextRole, "portText"},
          {RegionTextRole, "regionText"},
          {FlagSourceRole, "flagSource"},
          {ProductKeyRole, "productKey"},
          {SessionKeyRole, "sessionKey"},
          {StickyRole, "sticky"},
          {StatusRole, "status"},
          {LastFailureRole, "lastFailure"},
          {UpRateTextRole, "upRateText"},
          {DownRateTextRole, "downRateText"}};
}

// Collects the indexes both lists share, once in the old order and once in the new. Old 1, 2, 3
// against new 2, 3, 4 gives 2, 3 twice, so row changes suffice; against new 3, 2 it gives 2, 3 and
// 3, 2, so a reset is needed.
bool ProxyListModel::sameOrderOfCommonRows(const std::vector<ProxyModel>& proxies) const {
  std::vector<int> kept;
  for (const ProxyModel& row : _rows) {
    if (contains(proxies, row.index)) kept.push_back(row.index);
  }
  std::vector<int> common;
  for (const ProxyModel& proxy : proxies) {
    if (contains(_rows, proxy.index)) common.push_back(proxy.index);
  }
  // Repeated shared indexes also force the reset: with 1, 1 in both lists the sequences match, but
  // one distinct value stands against two entries, and an index no longer identifies a single row.
  std::unordered_set<int> distinct(common.begin(), common.end());
  return kept == common && distinct.size() == common.size();
}

void ProxyListModel::replace(std::vector<ProxyModel> proxies) {
  if (!sameOrderOfCommonRows(proxies)) {
    beginResetModel();
    _rows = std::move(proxies);
    // Runs after _rows holds the new list, so statuses survive a reordering for proxies that are
    // still listed.
    std::erase_if(_status, [this](const auto& entry) { return !contains(_rows, entry.first); });
    endResetModel();
    return;
  }
  // Rows that are gone, from the bottom up so the positions stay valid.
  for (int row = rowCount() - 1; row >= 0; --row) {
    if (contains(proxies, _rows[static_cast<std::size_t>(row)].index)) continue;
    beginRemoveRows({}, row, row);
    // The status goes first because its key is read from the row that the next line erases.
    _status.erase(_rows[static_cast<std::size_t>(row)].index);
    _rows.erase(_rows.begin() + row);
    endRemoveRows();
  }
  // The common rows now stand in the new order: insert the new ones where they belong and
  // update the others.
  for (std::size_t row = 0; row < proxies.size(); ++row) {
    const int position = static_cast<int>(row);
    // With 2, 3 left and 2, 5, 3 wanted, position 1 holds 3 instead of 5, so 5 is inserted there
    // and 3 moves to position 2, where it matches. Each pass leaves the positions up to `row`
    // equal to `proxies`.
    if (row >= _rows.size() || _rows[row].index != proxies[row].index) {
      beginInsertRows({}, position, position);
      _rows.insert(_rows.begin() + position, proxies[row]);
      endInsertRows();
    } else if (_rows[row] != proxies[row]) {
      // Other ports under the same index: another proxy, whose status is yet to be read.
      if (_rows[row].port != proxies[row].port) _status.erase(proxies[row].index);
      setRow(position, proxies[row]);
    }
  }
}

void ProxyListModel::setRow(int row, const ProxyModel& proxy) {
  if (row < 0 || row >= rowCount()) return;
  _rows[static_cast<std::size_t>(row)] = proxy;
  // No role list is given, which tells views that every role of the row may have changed; the
  // derived texts depend on several fields.
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed);
}

void ProxyListModel::setStatus(int proxyIndex, const Status& status) {
  const auto row = std::find_if(_rows.begin(), _rows.end(), [proxyIndex](const ProxyModel& p) {
    return p.index == proxyIndex;
  });
  if (row == _rows.end() || this->status(proxyIndex) == status) return;
  _status[proxyIndex] = status;
  const QModelIndex changed = index(static_cast<int>(row - _rows.begin()));
  emit dataChanged(changed, changed,
                   {StatusRole, LastFailureRole, UpRateTextRole, DownRateTextRole});
}

// A proxy with no reading yet gets the default Status: "idle", no failure text and zero rates.
ProxyListModel::Status ProxyListModel::status(int proxyIndex) const {
  const auto found = _status.find(proxyIndex);
  return found == _status.end() ? Status{} : found->second;
}

// The ports are consecutive and the range includes both ends, hence the minus 1: port 12023 with
// multiply 10 ends at 12023 + 10 - 1 = 12032.
QString ProxyListModel::portText(const ProxyModel& proxy) {
  if (proxy.multiply == 1) return QString::number(proxy.port);
  return QStringLiteral("%1 - %2").arg(proxy.port).arg(proxy.port + proxy.multiply - 1);
}

QString ProxyListModel::regionText(const ProxyModel& proxy) {
  QStringList parts;
  for (const QString& part : {proxy.country.value_or(QString()), proxy.state, proxy.city}) {
    // Empty parts are left out before joining, so a country "US" with no state and the city
    // "Austin" reads "US-Austin", without a doubled dash.
    if (!part.isEmpty()) parts.append(part);
  }
  const QString text = parts.join(QLatin1Char('-'));
  return text.isEmpty() ? QStringLiteral("Random") : text;
}

QString ProxyListModel::flagSource(const ProxyModel& proxy) {
  return flagImage(proxy.country.value_or(QString())).toString();
}

// Zones other than these two have no key and give an empty string.
QString ProxyListModel::productKey(const ProxyModel& proxy) {
  if (proxy.zone == QLatin1String("qor")) return QStringLiteral("Residential Proxies");
  if (proxy.zone == QLatin1String("isp")) return QStringLiteral("ISP Proxies");
  return {};
}

QString ProxyListModel::sessionKey(const ProxyModel& proxy) {
  return proxy.ip_type == 1 ? QStringLiteral("Rotating") : QStringLiteral("Sticky");
}

}  // namespace qor::app
