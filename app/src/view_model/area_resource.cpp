/*
 * Stores the countries and the picked country's states; each setter replaces its data whole, then
 * signals.
 */
#include "view_model/area_resource.h"

namespace qor::app {

void AreaResource::setCountryList(std::vector<AreaModel> countries) {
  _countryList = std::move(countries);
  emit countryListChanged();
}

// Map and list are both replaced before the single signal, so a listener never sees one country's
// map beside another's list.
void AreaResource::setStates(Json stateMap, QStringList stateList) {
  _stateMap = std::move(stateMap);
  _stateList = std::move(stateList);
  emit statesChanged();
}

// The country list stays, as it does not depend on the pick.
void AreaResource::resetAreaResource() { setStates(Json::object(), {}); }

QVariantList AreaResource::countryListVariant() const {
  QVariantList list;
  for (const AreaModel& area : _countryList) {
    list.append(QVariantMap{{QStringLiteral("enName"), area.enName},
                            {QStringLiteral("flag"), area.flag},
                            {QStringLiteral("name"), area.name}});
  }
  return list;
}

}  // namespace qor::app
