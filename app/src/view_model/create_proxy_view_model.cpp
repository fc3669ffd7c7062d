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
  // Emitted even when the text stays the same, so a bound input field reads the stored number
  // again and drops what the rules refused.
  emit formChanged();
}

QString CreateProxyViewModel::proxyNumberProblem() const {
  return proxy_form::proxyNumberProblem(_proxyNumber).value_or(QString());
}

void CreateProxyViewModel::proxyNumberFocusLost() {
  // Going through the setter puts the filled-in number under the same rules as typed text and
  // notifies the view.
  setProxyNumberController(proxy_form::filledOnLeave(_proxyNumber));
}

void CreateProxyViewModel::initCreateResource(HomePageController* controller) {
  setChoices();
  // Without a controller only the area search fields are skipped; the form itself still gets its
  // defaults.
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
  // The list of regions must not be empty here, since front() needs a first element. That is why
  // the choices are set before this reset runs.
  setSelectedRegion(serverRegions().front().value);
}

ProxyFormViewModel::Built CreateProxyViewModel::config(const SearchViewModel& areas) const {
  Json config = Json::object();
  config["name"] = nameController().toStdString();
  config["zone"] = selectedZone().toStdString();
  config["ip_type"] = selectedIpType();
  config["proxy_server_region"] = selectedRegion().toStdString();
  config["proxy_url"] = selectedRegion().toStdString();
  config["multiply"] = _proxyNumber.toInt();
  if (isSticky()) config["session_time"] = sessionTimeController().toInt();
  Built built = withAreasAndSession(std::move(config), areas);
  if (std::holds_alternative<Json>(built) && !proxyNumberProblem().isEmpty()) {
    return proxy_form::FieldProblem{QStringLiteral("Proxy Number"), proxyNumberProblem()};
  }
  return built;
}

void CreateProxyViewModel::createProxy(HomePageController* controller) {
  if (!controller || !controller->loginViewModel()->requireSignIn()) return;
  const Built proxy = config(*controller->searchViewModel());
  if (const auto* problem = std::get_if<proxy_form::FieldProblem>(&proxy)) {
    showProblem(*problem);
    return;
  }
  QPointer<CreateProxyViewModel> self(this);
  QPointer<HomePageController> home(controller);
  // A refusal leaves the form as it is; the transport shows the core's text.
  InitialBinding::requestRepository().addProxyRequest(
      ignoreFailure, true, std::get<Json>(proxy), [self, home](const Json&) {
        if (self) emit self->proxyCreated();
        if (home) {
          home->proxyListViewModel()->getProxyDetailList();
        }
      });
}

}  // namespace qor::app
