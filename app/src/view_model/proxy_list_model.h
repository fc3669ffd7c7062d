#pragma once
// The proxy table's rows: one per configured proxy, with the record's fields and the texts the
// table shows. Replacing the rows changes only what differs (removed, inserted or changed rows),
// so the table keeps its scroll position and the delegates of unchanged rows.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/proxy_model.h"

namespace qor::app {

class ProxyListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the proxy list view model")

 public:
  enum Role {
    ProxyIndexRole = Qt::UserRole + 1,
    NameRole,
    ZoneRole,
    CountryRole,
    StateRole,
    CityRole,
    SessionTimeRole,
    IpTypeRole,
    PortRole,
    MultiplyRole,
    IsSelectedRole,
    PortTextRole,     // "12023" or "12023 - 12032"
    RegionTextRole,   // "US-Texas-Austin", or "Random"
    FlagSourceRole,   // the country's flag, or the peer image
    ProductKeyRole,   // translation key of the product, or empty
    SessionKeyRole,   // translation key of the session kind
    StickyRole,
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<ProxyModel>& rows() const { return _rows; }
  // Makes the rows equal to `proxies` with the fewest changes that keep the common rows' order;
  // a reordering resets the model.
  void replace(std::vector<ProxyModel> proxies);
  // Changes one row in place.
  void setRow(int row, const ProxyModel& proxy);

  static QString portText(const ProxyModel& proxy);
  static QString regionText(const ProxyModel& proxy);
  static QString flagSource(const ProxyModel& proxy);
  static QString productKey(const ProxyModel& proxy);
  static QString sessionKey(const ProxyModel& proxy);

 private:
  bool sameOrderOfCommonRows(const std::vector<ProxyModel>& proxies) const;

  std::vector<ProxyModel> _rows;
};

}  // namespace qor::app
