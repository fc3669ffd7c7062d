#include "view_model/create_proxy_view_model.h"

#include <QPointer>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "http/request_repository.h"
#include "storage/local_storage.h"
#include "view_model/proxy_form_rules.h"
#include "view_model/search_view_model.h"

namespace qor::app {
void CreateProxyViewModel::setProxyNumberController(const QString& text) {
  _proxyNumber = proxy_form::proxyNumberAfterEdit(text);
  emit formChanged();
}

void CreateProxyViewModel::proxyNumberFocusLost() {
  setProxyNumberController(proxy_form::filledOnLeave(_proxyNumber));
}

void CreateProxyViewModel::initCreateResource(HomePageController* controller) {
  setChoices();
  if (controller) {
    controller->searchViewModel()->initSearchViewModel(
        InitialBinding::localStorage().getAreaList());
  }
  resetCreateResource();
  resetAreaResource();
}

void CreateProxyViewModel::resetCreateResource() {
  setNameController(QString());
  setSessionTimeController(QStringLiteral("5"));
  setProxyNumberController(QStringLiteral("1"));
  setSelectedZone(QStringLiteral("qor"));
  setSelectedIpType(1);
  setSelectedRegion(serverRegions().front().value);
}

std::optional<Json> CreateProxyViewModel::config(const SearchViewModel& areas) const {
  if (_proxyNumber.isEmpty() || (isSticky() && sessionTimeController().isEmpty())) {
    return std::nullopt;
  }
  Json config = Json::object();
  config["name"] = nameController().toStdString();
  config["zone"] = selectedZone().toStdString();
  config["ip_type"] = selectedIpType();
  config["proxy_server_region"] = selectedRegion().toStdString();
  config["proxy_url"] = selectedRegion().toStdString();
  config["multiply"] = _proxyNumber.toInt();
  if (isSticky()) config["session_time"] = sessionTimeController().toInt();
  putAreas(config, areas);
  return config;
}

void CreateProxyViewModel::createProxy(HomePageController* controller) {
  if (!controller || !controller->loginViewModel()->requireSignIn()) return;
  const std::optional<Json> proxy = config(*controller->searchViewModel());
  if (!proxy) return;
  QPointer<CreateProxyViewModel> self(this);
  QPointer<HomePageController> home(controller);
  // A refusal leaves the form as it is; the transport shows the core's text.
  InitialBinding::requestRepository().addProxyRequest(ignoreFailure, true, *proxy,
                                                      [self, home](const Json&) {
                                                        if (self) emit self->proxyCreated();
                                                        if (home) {
                                                          home->proxyListViewModel()
                                                              ->getProxyDetailList();
                                                        }
                                                      });
}

}  // namespace qor::app
