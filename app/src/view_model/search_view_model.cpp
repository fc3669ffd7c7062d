#include "view_model/search_view_model.h"

namespace qor::app {

namespace {

std::vector<AreaListModel::Entry> textEntries(const QStringList& texts) {
  std::vector<AreaListModel::Entry> entries;
  for (const QString& text : texts) entries.push_back(AreaListModel::textEntry(text));
  return entries;
}

}  // namespace

void SearchViewModel::setCountryList(std::vector<AreaModel> countries) {
  _countryList = std::move(countries);
  std::vector<AreaListModel::Entry> entries;
  for (const AreaModel& country : _countryList) entries.push_back(AreaListModel::countryEntry(country));
  _countryModels.setAll(std::move(entries));
  emit countryListChanged();
}

void SearchViewModel::setStateList(QStringList states) {
  _stateList = std::move(states);
  _stateModels.setAll(textEntries(_stateList));
  emit stateListChanged();
}

void SearchViewModel::setCityList(QStringList cities) {
  _cityList = std::move(cities);
  _cityModels.setAll(textEntries(_cityList));
  emit cityListChanged();
}

}  // namespace qor::app
