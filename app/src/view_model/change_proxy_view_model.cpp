#include "view_model/change_proxy_view_model.h"

#include <QPointer>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "http/request_repository.h"
#include "storage/local_storage.h"
#include "view_model/proxy_list_model.h"
#include "view_model/search_view_model.h"

namespace qor::app {

QString ChangeProxyViewModel::portsText() const {
  return _editedProxy ? ProxyListModel::portText(*_editedProxy) : QString();
}

void ChangeProxyViewModel::setShowDialog(bool show) {
  if (_showDialog == show) return;
  _showDialog = show;
  emit showDialogChanged();
}

void ChangeProxyViewModel::initChangeResource(HomePageController& controller,
                                              const ProxyModel& proxy) {
  SearchViewModel& areas = *controller.searchViewModel();
  setChoices();
  areas.initSearchViewModel(InitialBinding::localStorage().getAreaList());
  resetAreaResource();
  _editedProxy = proxy;
  emit editedProxyChanged();
  setSelectedZone(proxy.zone);
  const QString country = proxy.country.value_or(QString());
  areas.presetCountry(country);
  QPointer<ChangeProxyViewModel> self(this);
  QPointer<HomePageController> home(&controller);
  controller.loadArea(
      country, HomePageController::AreaTarget::ChangeProxy,
      [self, home](const Json&) {
        if (self && home) self->onAreasLoaded(*home);
      },
      ignoreFailure);
  areas.setStateController(proxy.state);
  areas.setCityController(proxy.city);
  setSelectedIpType(proxy.ip_type);
  if (proxy.session_time != 0) _sessionTime = static_cast<int>(proxy.session_time);
  setSelectedRegion(proxy.proxy_server_region.value_or(QString()));
  setNameController(proxy.name);
  setSessionTimeController(QString::number(_sessionTime));
}

void ChangeProxyViewModel::onAreasLoaded(HomePageController& controller) {
  setShowDialog(true);
  SearchViewModel& areas = *controller.searchViewModel();
  if (!stateList().isEmpty()) areas.setStateList(stateList());
  // Cities hang on a state, so they are requested only now that the country's data has arrived,
  // and not at all for a proxy without a state.
  if (_editedProxy && !_editedProxy->state.isEmpty()) {
    controller.showCitiesOf(_editedProxy->state, HomePageController::AreaTarget::ChangeProxy);
  }
}

std::optional<ProxyFormViewModel::Built> ChangeProxyViewModel::config(
    const SearchViewModel& areas) const {
  if (!_editedProxy) return std::nullopt;
  Json config = _editedProxy->toJson();
  config.erase("isSelected");
  config["index"] = _editedProxy->index;
  config["name"] = nameController().toStdString();
  config["zone"] = selectedZone().toStdString();
  config["ip_type"] = selectedIpType();
  config["proxy_server_region"] = selectedRegion().toStdString();
  config["proxy_url"] = selectedRegion().toStdString();
  if (isSticky()) {
    config["session_time"] = sessionTimeController().toInt();
  } else {
    config.erase("session_time");
  }
  return withAreasAndSession(std::move(config), areas);
}

void ChangeProxyViewModel::changeProxy(HomePageController* controller) {
  if (!controller || !controller->loginViewModel()->requireSignIn()) return;
  const std::optional<Built> proxy = config(*controller->searchViewModel());
  if (!proxy) return;
  if (const auto* problem = std::get_if<proxy_form::FieldProblem>(&*proxy)) {
    showProblem(*problem);
    return;
  }
  QPointer<ChangeProxyViewModel> self(this);
  QPointer<HomePageController> home(controller);
  // A refusal leaves the dialog open; the transport shows the core's text.
  InitialBinding::requestRepository().changeProxyRequest(
      ignoreFailure, std::get<Json>(*proxy), [self, home](const Json&) {
        if (self) self->setShowDialog(false);
        if (home) home->proxyListViewModel()->getProxyDetailList();
      });
}

}  // namespace qor::app
