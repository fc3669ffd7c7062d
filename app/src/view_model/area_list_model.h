#pragma once
// One area list of the proxy dialogs (countries, states or cities): every entry of the kind, and
// the rows shown, which are the entries whose code contains the search text in any letter case.

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/area_model.h"

namespace qor::app {

class AreaListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the area search view model")

 public:
  // A state or a city is its own code and label; a country is an AreaModel.
  struct Entry {
    QString name;   // the code sent in a proxy: "US", "Texas", "Random"
    QString label;  // what the row says: "[US]  United States", "Texas", "Random"
    QString flag;   // the flag's image name ("us"; "peer" for Random), for countries only
    bool isCountry = false;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  enum Role { NameRole = Qt::UserRole + 1, LabelRole, FlagSourceRole };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  static Entry countryEntry(const AreaModel& country);
  static Entry textEntry(const QString& text);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Every entry of the kind; all of them are shown.
  void setAll(std::vector<Entry> entries);
  const std::vector<Entry>& all() const { return _all; }
  // The names of every entry, in order.
  QStringList allNames() const;
  // Shows the entries whose name contains `query`, letter case aside; an empty query shows all.
  void filter(const QString& query);
  const std::vector<Entry>& shown() const { return _shown; }
  bool showsName(const QString& name) const;

 private:
  void show(std::vector<Entry> entries);

  std::vector<Entry> _all;
  std::vector<Entry> _shown;
};

}  // namespace qor::app
