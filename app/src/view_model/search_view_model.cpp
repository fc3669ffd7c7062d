#include "view_model/search_view_model.h"

#include "utils/ideographs.h"

namespace qor::app {
namespace {

std::vector<AreaListModel::Entry> textEntries(const QStringList& texts) {
  std::vector<AreaListModel::Entry> entries;
  for (const QString& text : texts) entries.push_back(AreaListModel::textEntry(text));
  return entries;
}

// Sets a field to `text` without ideographs; true when that changed it.
bool setField(QString& field, const QString& text) {
  // The comparison uses the filtered text, so typing only ideographs into an empty field changes
  // nothing and sends no signal.
  const QString filtered = dropIdeographs(text);
  if (field == filtered) return false;
  field = filtered;
  return true;
}

}  // namespace

SearchViewModel::SearchViewModel(QObject* parent) : QObject(parent) {
  for (auto changed : {&SearchViewModel::fieldsChanged, &SearchViewModel::countryListChanged,
                       &SearchViewModel::stateListChanged, &SearchViewModel::cityListChanged}) {
    connect(this, changed, this, &SearchViewModel::problemsChanged);
  }
}

void SearchViewModel::initSearchViewModel(
    const std::optional<std::vector<AreaModel>>& storedCountries) {
  // Has to be worked out before the fields are cleared, so that the signal is sent only if there
  // was text.
  const bool changed = !_country.isEmpty() || !_state.isEmpty() || !_city.isEmpty();
  _country.clear();
  _state.clear();
  _city.clear();
  if (changed) emit fieldsChanged();
  show(List::None);
  std::vector<AreaModel> countries;
  // Without stored countries the list stays empty; with them, even if there are none, the random
  // entry comes first.
  if (storedCountries) {
    countries = *storedCountries;
    countries.insert(countries.begin(), AreaModel::random());
  }
  setCountryList(std::move(countries));
  setStateList({});
  setCityList({});
}

void SearchViewModel::setCountryController(const QString& text) {
  if (setField(_country, text)) emit fieldsChanged();
}

void SearchViewModel::setStateController(const QString& text) {
  if (setField(_state, text)) emit fieldsChanged();
}

void SearchViewModel::setCityController(const QString& text) {
  if (setField(_city, text)) emit fieldsChanged();
}

void SearchViewModel::presetCountry(const QString& code) {
  setCountryController(_countryModels.labelOf(code).value_or(code));
}

AreaListModel::Match SearchViewModel::matchIn(const AreaListModel& list, const QString& text) {
  if (text.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0) {
    return {AreaListModel::Match::Kind::Entry, QStringLiteral("Random")};
  }
  return list.match(text);
}

QString SearchViewModel::problemOf(const AreaListModel::Match& match) {
  switch (match.kind) {
    case AreaListModel::Match::Kind::None:
      return QString::fromLatin1(kNoMatchingArea);
    case AreaListModel::Match::Kind::NotPicked:
      return QString::fromLatin1(kPickFromTheList);
    default:
      return {};
  }
}

std::variant<SearchViewModel::Areas, proxy_form::FieldProblem> SearchViewModel::areas() const {
  struct Field {
    const char* label;
    AreaListModel::Match match;
  };
  const Field fields[] = {{"Select Country/Region", matchIn(_countryModels, _country)},
                          {"Select State", matchIn(_stateModels, _state)},
                          {"Select City", matchIn(_cityModels, _city)}};
  for (const Field& field : fields) {
    const QString problem = problemOf(field.match);
    if (!problem.isEmpty())
      return proxy_form::FieldProblem{QString::fromLatin1(field.label), problem};
  }
  return Areas{fields[0].match.name, fields[1].match.name, fields[2].match.name};
}

void SearchViewModel::show(List list) {
  if (_shown == list) return;
  _shown = list;
  emit listsShownChanged();
}

void SearchViewModel::setCountryList(std::vector<AreaModel> countries) {
  _countryList = std::move(countries);
  std::vector<AreaListModel::Entry> entries;
  for (const AreaModel& country : _countryList)
    entries.push_back(AreaListModel::countryEntry(country));
  _countryModels.setAll(std::move(entries));
  emit countryListChanged();
}

void SearchViewModel::setStateList(const QStringList& states) {
  _stateModels.setAll(textEntries(states));
  emit stateListChanged();
}

void SearchViewModel::setCityList(const QStringList& cities) {
  _cityModels.setAll(textEntries(cities));
  emit cityListChanged();
}

void SearchViewModel::selectCountry(const QString& name, const Then& then) {
  if (!_countryModels.showsName(name)) return;
  show(List::None);
  _country = _countryModels.labelOf(name).value_or(name);
  _state.clear();
  _city.clear();
  emit fieldsChanged();
  if (then) then(name);
}

void SearchViewModel::selectState(const QString& name, const Then& then) {
  if (!_stateModels.showsName(name)) return;
  show(List::None);
  _state = name;
  _city.clear();
  emit fieldsChanged();
  // Called last, so the callback already sees the new state and the emptied city.
  if (then) then(name);
}

void SearchViewModel::selectCity(const QString& name) {
  if (!_cityModels.showsName(name)) return;
  show(List::None);
  _city = name;
  emit fieldsChanged();
}

}  // namespace qor::app
