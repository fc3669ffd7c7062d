#pragma once
// One area list of the proxy dialogs (countries, states or cities): every entry of the kind, and
// the rows shown, which are the entries whose code or name contains the search text in any letter
// case, code matches first.

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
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
    QString title;  // a country's English name ("United States"); empty for states and cities

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // What a field's text stands for in this list.
  struct Match {
    enum class Kind {
      Empty,      // no text: the field sends ""
      Entry,      // an entry's code, name or row text, in any letter case: `name` is sent
      NotPicked,  // part of some entries, but none of them: the user has to pick one
      None,       // in no entry at all
    };
    Kind kind = Kind::Empty;
    QString name;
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
  // Shows the entries whose code contains `query`, then those whose name or row text does, letter
  // case aside; an empty query shows all.
  void filter(const QString& query);
  Match match(const QString& text) const;
  // The row text of the entry with this code; nothing when the list has none.
  std::optional<QString> labelOf(const QString& name) const;
  const std::vector<Entry>& shown() const { return _shown; }
  bool showsName(const QString& name) const;

 private:
  void show(std::vector<Entry> entries);
  std::vector<Entry> containing(const QString& query) const;

  std::vector<Entry> _all;
  std::vector<Entry> _shown;
};

}  // namespace qor::app
