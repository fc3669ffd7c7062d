#include "view_model/create_proxy_view_model.h"

#include <QPointer>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "http/request_repository.h"
#include "storage/local_storage.h"
#include "view_model/proxy_form_rules.h"
#include "view_model/search_view_model.h"

namespace qor::app {
namespace {

const QString kRandom = QStringLiteral("Random");

// The transport shows the core's refusal; the form stays as it is.
void keepTheForm(int, const QString&) {}

}  // namespace

void CreateProxyViewModel::setSelectedZone(const QString& zone) {
  if (_selectedZone == zone) return;
  _selectedZone = zone;
  emit formChanged();
}

void CreateProxyViewModel::setSelectedIpType(int ipType) {
  if (_selectedIpType == ipType) return;
  _selectedIpType = ipType;
  emit formChanged();
}

void CreateProxyViewModel::setSelectedRegion(const QString& region) {
  if (_selectedRegion == region) return;
  _selectedRegion = region;
  emit formChanged();
}

void CreateProxyViewModel::setNameController(const QString& name) {
  if (_name == name) return;
  _name = name;
  emit formChanged();
}

void CreateProxyViewModel::setProxyNumberController(const QString& text) {
  _proxyNumber = proxy_form::proxyNumberAfterEdit(text);
  emit formChanged();
}

void CreateProxyViewModel::setSessionTimeController(const QString& text) {
  _sessionTime = proxy_form::sessionTimeAfterEdit(text);
  emit formChanged();
}

void CreateProxyViewModel::increaseSessionTime() {
  setSessionTimeController(proxy_form::sessionTimeIncreased(_sessionTime));
}

void CreateProxyViewModel::decreaseSessionTime() {
  setSessionTimeController(proxy_form::sessionTimeDecreased(_sessionTime));
}

void CreateProxyViewModel::proxyNumberFocusLost() {
  setProxyNumberController(proxy_form::filledOnLeave(_proxyNumber));
}

void CreateProxyViewModel::sessionTimeFocusLost() {
  setSessionTimeController(proxy_form::filledOnLeave(_sessionTime));
}

void CreateProxyViewModel::initCreateResource(HomePageController* controller) {
  _proxyTypeItems = proxy_form::proxyTypeItems();
  _sessionTypeItems = proxy_form::sessionTypeItems();
  if (controller) {
    controller->searchViewModel()->initSearchViewModel(
        InitialBinding::localStorage().getAreaList());
  }
  resetCreateResource();
  resetAreaResource();
}

void CreateProxyViewModel::resetCreateResource() {
  _name.clear();
  _sessionTime = QStringLiteral("5");
  _proxyNumber = QStringLiteral("1");
  _selectedZone = QStringLiteral("qor");
  _selectedIpType = 1;
  _serverRegionItems = proxy_form::serverRegionItems(InitialBinding::localStorage().getLoginModel());
  _selectedRegion = _serverRegionItems.front().value;
  emit formChanged();
}

std::optional<Json> CreateProxyViewModel::config(const SearchViewModel& areas) const {
  const bool sticky = _selectedIpType == 2;
  if (_proxyNumber.isEmpty() || (sticky && _sessionTime.isEmpty())) return std::nullopt;
  Json config = Json::object();
  config["name"] = _name.toStdString();
  config["zone"] = _selectedZone.toStdString();
  config["ip_type"] = _selectedIpType;
  config["proxy_server_region"] = _selectedRegion.toStdString();
  config["proxy_url"] = _selectedRegion.toStdString();
  config["multiply"] = _proxyNumber.toInt();
  if (sticky) config["session_time"] = _sessionTime.toInt();
  const std::pair<const char*, QString> area[] = {{"country", areas.countryController()},
                                                  {"state", areas.stateController()},
                                                  {"city", areas.cityController()}};
  for (const auto& [key, text] : area) {
    if (text != kRandom) config[key] = text.toStdString();
  }
  return config;
}

void CreateProxyViewModel::createProxy(HomePageController* controller) {
  if (!controller) return;
  const std::optional<Json> proxy = config(*controller->searchViewModel());
  if (!proxy) return;
  QPointer<CreateProxyViewModel> self(this);
  QPointer<HomePageController> home(controller);
  InitialBinding::requestRepository().addProxyRequest(keepTheForm, true, *proxy,
                                                      [self, home](const Json&) {
                                                        if (self) emit self->proxyCreated();
                                                        if (home) {
                                                          home->proxyListViewModel()
                                                              ->getProxyDetailList();
                                                        }
                                                      });
}

}  // namespace qor::app
