#include "view_model/area_list_model.h"

#include <algorithm>

#include "utils/image_with_name.h"

namespace qor::app {

AreaListModel::Entry AreaListModel::countryEntry(const AreaModel& country) {
  const bool random = country == AreaModel::random();
  return {country.name,
          random ? country.name : QStringLiteral("[%1]  %2").arg(country.name, country.enName),
          country.flag, true, random ? QString() : country.enName};
}

AreaListModel::Entry AreaListModel::textEntry(const QString& text) {
  return {text, text, {}, false, {}};
}

int AreaListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

QVariant AreaListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const Entry& entry = _shown[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole:
      return entry.name;
    case Qt::DisplayRole:
    case LabelRole:
      return entry.label;
    case FlagSourceRole:
      return entry.isCountry ? flagImage(entry.flag).toString() : QString();
    default:
      return {};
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
  show(query.isEmpty() ? _all : containing(query));
}

// Code matches first, then names that begin with the query ("ger": Germany before Algeria),
// then names or row texts that hold it; the list's order within each.
std::vector<AreaListModel::Entry> AreaListModel::containing(const QString& query) const {
  enum Rank { InCode, NameStart, InName, None };
  const auto rank = [&](const Entry& entry) {
    if (entry.name.contains(query, Qt::CaseInsensitive)) return InCode;
    if (entry.title.startsWith(query, Qt::CaseInsensitive)) return NameStart;
    if (entry.title.contains(query, Qt::CaseInsensitive) ||
        entry.label.contains(query, Qt::CaseInsensitive)) {
      return InName;
    }
    return None;
  };
  std::vector<Entry> matching;
  for (const Rank wanted : {InCode, NameStart, InName}) {
    std::copy_if(_all.begin(), _all.end(), std::back_inserter(matching),
                 [&](const Entry& entry) { return rank(entry) == wanted; });
  }
  return matching;
}

AreaListModel::Match AreaListModel::match(const QString& text) const {
  if (text.isEmpty()) return {};
  const auto same = [&](const QString& other) {
    return !other.isEmpty() && other.compare(text, Qt::CaseInsensitive) == 0;
  };
  const auto found = std::find_if(_all.begin(), _all.end(), [&](const Entry& entry) {
    return same(entry.name) || same(entry.label) || same(entry.title);
  });
  if (found != _all.end()) return {Match::Kind::Entry, found->name};
  return {containing(text).empty() ? Match::Kind::None : Match::Kind::NotPicked, {}};
}

std::optional<QString> AreaListModel::labelOf(const QString& name) const {
  const auto found = std::find_if(_all.begin(), _all.end(), [&](const Entry& entry) {
    return entry.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (found == _all.end()) return std::nullopt;
  return found->label;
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
