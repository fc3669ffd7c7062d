/*
 * Serves a searchable list to QML from two vectors: the complete set of entries and the subset on
 * display. Replacing the set or changing the query computes new rows and hands them to show(), the
 * one place that swaps the displayed vector and resets the model. The complete set is untouched by
 * a search.
 */
#include "view_model/area_list_model.h"

#include <algorithm>

#include "utils/image_with_name.h"

namespace qor::app {

// The random choice has no code and English name to pair, so its name doubles as the label; other
// countries read like "[US]  United States".
AreaListModel::Entry AreaListModel::countryEntry(const AreaModel& country) {
  const bool random = country == AreaModel::random();
  return {country.name,
          random ? country.name : QStringLiteral("[%1]  %2").arg(country.name, country.enName),
          country.flag, true};
}

AreaListModel::Entry AreaListModel::textEntry(const QString& text) { return {text, text, {}, false}; }

int AreaListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

QVariant AreaListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const Entry& entry = _shown[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole: return entry.name;
    case Qt::DisplayRole:
    case LabelRole: return entry.label;
    // The entry stores just the image name; the URL is looked up on each read. States and cities
    // give an empty string, not the peer image.
    case FlagSourceRole: return entry.isCountry ? flagImage(entry.flag).toString() : QString();
    default: return {};
  }
}

QHash<int, QByteArray> AreaListModel::roleNames() const {
  return {{NameRole, "name"}, {LabelRole, "label"}, {FlagSourceRole, "flagSource"}};
}

// show() receives a copy, so _all stays whole for later searches. A query applied earlier is
// dropped here and must be applied again if it should still hold.
void AreaListModel::setAll(std::vector<Entry> entries) {
  _all = std::move(entries);
  show(_all);
}

QStringList AreaListModel::allNames() const {
  QStringList names;
  for (const Entry& entry : _all) names.append(entry.name);
  return names;
}

void AreaListModel::filter(const QString& query) {
  if (query.isEmpty()) {
    show(_all);
    return;
  }
  // Starts from _all, not from the current rows, so shortening a query brings entries back. Labels
  // are not searched: "united" does not find "[US]  United States" by its label.
  std::vector<Entry> matching;
  std::copy_if(_all.begin(), _all.end(), std::back_inserter(matching), [&](const Entry& entry) {
    return entry.name.contains(query, Qt::CaseInsensitive);
  });
  show(std::move(matching));
}

// Looks at the displayed rows only; an entry hidden by the current query counts as absent.
bool AreaListModel::showsName(const QString& name) const {
  return std::any_of(_shown.begin(), _shown.end(),
                     [&](const Entry& entry) { return entry.name == name; });
}

void AreaListModel::show(std::vector<Entry> entries) {
  // Equal rows cause no reset, so views keep their state when a keystroke changes nothing.
  if (entries == _shown) return;
  beginResetModel();
  _shown = std::move(entries);
  endResetModel();
}

}  // namespace qor::app
