#include "view_model/proxy_form_view_model.h"

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "language/translator.h"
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

QString ProxyFormViewModel::sessionTimeProblemText() const {
  return isSticky() ? proxy_form::sessionTimeProblem(_sessionTime).value_or(QString()) : QString();
}

ProxyFormViewModel::Built ProxyFormViewModel::withAreasAndSession(
    Json config, const SearchViewModel& search) const {
  const auto areas = search.areas();
  if (const auto* problem = std::get_if<proxy_form::FieldProblem>(&areas)) return *problem;
  const auto& names = std::get<SearchViewModel::Areas>(areas);
  const std::pair<const char*, QString> fields[] = {
      {"country", names.country}, {"state", names.state}, {"city", names.city}};
  for (const auto& [key, name] : fields) {
    if (name == QLatin1String("Random")) {
      config.erase(key);
    } else {
      config[key] = name.toStdString();
    }
  }
  if (const QString problem = sessionTimeProblemText(); !problem.isEmpty()) {
    return proxy_form::FieldProblem{QStringLiteral("Session Time"), problem};
  }
  return config;
}

void ProxyFormViewModel::showProblem(const proxy_form::FieldProblem& problem) {
  const Translator& translator = Translator::instance();
  InitialBinding::loadingOverlay().showError(
      translator.translate(QStringLiteral("%1: %2"))
          .arg(translator.translate(problem.field), translator.translate(problem.message)));
}

}  // namespace qor::app
