#pragma once
// The proxy table's rows: one per configured proxy, with the record's fields, the texts the
// table shows and the proxy's live status. Replacing the rows changes only what differs (removed,
// inserted or changed rows), so the table keeps its scroll position and the delegates of unchanged
// rows; a status update changes the status roles of one row alone.

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <unordered_map>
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
    PortTextRole,    // "12023" or "12023 - 12032"
    RegionTextRole,  // "US-Texas-Austin", or "Random"
    FlagSourceRole,  // the country's flag, or the peer image
    ProductKeyRole,  // translation key of the product, or empty
    SessionKeyRole,  // translation key of the session kind
    StickyRole,
    StatusRole,        // "working", "failing" or "idle"
    LastFailureRole,   // the latest failure's text, or empty
    UpRateTextRole,    // "1.5 KB/s", client → upstream
    DownRateTextRole,  // upstream → client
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

  struct Status {
    QString status = QStringLiteral("idle");
    QString lastFailure;
    double upRate = 0;  // octets per second
    double downRate = 0;
    friend bool operator==(const Status&, const Status&) = default;
  };
  // The live status of the proxy with this core index; kept while the proxy is listed.
  void setStatus(int proxyIndex, const Status& status);
  Status status(int proxyIndex) const;

  static QString portText(const ProxyModel& proxy);
  static QString regionText(const ProxyModel& proxy);
  static QString flagSource(const ProxyModel& proxy);
  static QString productKey(const ProxyModel& proxy);
  static QString sessionKey(const ProxyModel& proxy);

 private:
  bool sameOrderOfCommonRows(const std::vector<ProxyModel>& proxies) const;

  std::vector<ProxyModel> _rows;
  std::unordered_map<int, Status> _status;  // by core index
};

}  // namespace qor::app
