#include "view_model/search_view_model.h"

namespace qor::app {

void SearchViewModel::setCountryList(std::vector<AreaModel> countries) {
  _countryList = std::move(countries);
  emit countryListChanged();
}

void SearchViewModel::setStateList(QStringList states) {
  _stateList = std::move(states);
  emit stateListChanged();
}

void SearchViewModel::setCityList(QStringList cities) {
  _cityList = std::move(cities);
  emit cityListChanged();
}

}  // namespace qor::app
