/*
 * Holds the fields and selector choices common to the proxy dialogs and writes the area fields
 * into a request config. The properties share one signal, formChanged, so a change to any field
 * makes QML read them all again. Session Time edits, steps and focus loss all go through one
 * setter, which applies the form rules.
 */
#include "view_model/proxy_form_view_model.h"

#include "common/initial_binding.h"
#include "storage/local_storage.h"
#include "view_model/proxy_form_rules.h"
#include "view_model/search_view_model.h"

namespace qor::app {

ProxyFormViewModel::ProxyFormViewModel(int rotatingHeight, int stickyHeight, QObject* parent)
    : AreaResource(parent), _rotatingHeight(rotatingHeight), _stickyHeight(stickyHeight) {}

void ProxyFormViewModel::setSelectedZone(const QString& zone) {
  if (_selectedZone == zone) return;
  _selectedZone = zone;
  emit formChanged();
}

// The dialog height depends on this value, so the same signal also resizes the dialog: 1 gives the
// rotating height, anything else the sticky one.
void ProxyFormViewModel::setSelectedIpType(int ipType) {
  if (_selectedIpType == ipType) return;
  _selectedIpType = ipType;
  emit formChanged();
}

void ProxyFormViewModel::setSelectedRegion(const QString& region) {
  if (_selectedRegion == region) return;
  _selectedRegion = region;
  emit formChanged();
}

void ProxyFormViewModel::setNameController(const QString& name) {
  if (_name == name) return;
  _name = name;
  emit formChanged();
}

void ProxyFormViewModel::setSessionTimeController(const QString& text) {
  _sessionTime = proxy_form::sessionTimeAfterEdit(text);
  emit formChanged();
}

void ProxyFormViewModel::increaseSessionTime() {
  // An empty field stays empty here; it becomes "1" when the focus is lost.
  setSessionTimeController(proxy_form::sessionTimeIncreased(_sessionTime));
}

void ProxyFormViewModel::decreaseSessionTime() {
  setSessionTimeController(proxy_form::sessionTimeDecreased(_sessionTime));
}

void ProxyFormViewModel::sessionTimeFocusLost() {
  setSessionTimeController(proxy_form::filledOnLeave(_sessionTime));
}

// The regions are a snapshot of the record stored at this moment, so this has to run again after
// the account changes for the selector to show the new addresses.
void ProxyFormViewModel::setChoices() {
  _proxyTypeItems = proxy_form::proxyTypeItems();
  _sessionTypeItems = proxy_form::sessionTypeItems();
  _serverRegionItems =
      proxy_form::serverRegionItems(InitialBinding::localStorage().getLoginModel());
  emit formChanged();
}

void ProxyFormViewModel::putAreas(Json& config, const SearchViewModel& areas) {
  const std::pair<const char*, QString> fields[] = {{"country", areas.countryController()},
                                                    {"state", areas.stateController()},
                                                    {"city", areas.cityController()}};
  for (const auto& [key, text] : fields) {
    if (text == QLatin1String("Random")) {
      // Erasing matters when `config` already holds an area: changing the city from a named one to
      // "Random" must not leave the old name behind.
      config.erase(key);
    } else {
      config[key] = text.toStdString();
    }
  }
}

}  // namespace qor::app
