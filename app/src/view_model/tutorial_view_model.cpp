#include "view_model/tutorial_view_model.h"

#include <QPointer>

#include "common/home_page_controller.h"
#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/callbacks.h"
#include "http/request_repository.h"
#include "storage/local_storage.h"
#include "utils/code_samples.h"
#include "view_model/manual_config.h"
#include "view_model/proxy_form_rules.h"

namespace qor::app {

TutorialViewModel::TutorialViewModel(QObject* parent)
    : QObject(parent), _codeText(codeSample(0)), _paramGuideModels(this) {}

QStringList TutorialViewModel::codeTypes() { return codeSampleLabels(); }

void TutorialViewModel::selectCodeType(int index) {
  if (index < 0 || index >= codeSampleLabels().size() || index == _codeTypeIndex) return;
  _codeTypeIndex = index;
  _codeText = codeSample(index, _samplePort);
  emit codeTypeIndexChanged();
}

void TutorialViewModel::setManualTypeIndex(int index) {
  if (index == _manualTypeIndex) return;
  _manualTypeIndex = index;
  emit manualTypeIndexChanged();
}

void TutorialViewModel::setConfigText(const QString& text) {
  if (text == _configText) return;
  _configText = text;
  emit configTextChanged();
}

void TutorialViewModel::setApiUrlController(const QString& text) {
  if (text == _apiUrlController) return;
  _apiUrlController = text;
  emit apiUrlControllerChanged();
}

void TutorialViewModel::initParamGuideModels(const QString& baseUrl) {
  _apiBaseUrl = baseUrl;
  _apiGuide = buildApiGuide(baseUrl, _apiExampleTarget);
  _apiTypeIndex = -1;
  selectApiType(0);
}

void TutorialViewModel::followProxies(const std::vector<ProxyModel>& proxies,
                                      const QString& upstream) {
  const int port = proxies.empty() ? kCodeSamplePort : proxies.front().port;
  if (port != _samplePort) {
    _samplePort = port;
    _codeText = codeSample(_codeTypeIndex, port);
    emit codeTypeIndexChanged();
  }
  std::optional<ApiExampleTarget> target;
  if (!proxies.empty()) {
    ProxyModel first = proxies.front();
    first.isSelected = false;  // the list's tick is no part of the example
    target = ApiExampleTarget{std::move(first), upstream};
  }
  if (target == _apiExampleTarget) return;
  _apiExampleTarget = std::move(target);
  if (_apiBaseUrl.isEmpty()) return;
  _apiGuide = buildApiGuide(_apiBaseUrl, _apiExampleTarget);
  const int shown = _apiTypeIndex;
  _apiTypeIndex = -1;
  selectApiType(shown < 0 ? 0 : shown);
}

// The upstream of the account's "Common" region, where a new proxy goes by default.
QString TutorialViewModel::accountUpstream() {
  const std::optional<LoginModel> login = InitialBinding::localStorage().getLoginModel();
  const std::vector<MenuItem> regions = proxy_form::serverRegionItems(login);
  return regions.empty() ? QString() : regions.front().value;
}

void TutorialViewModel::followProxiesOf(HomePageController* controller) {
  if (controller) followProxies(controller->proxyListViewModel()->proxyList(), accountUpstream());
}

void TutorialViewModel::selectApiType(int index) {
  if (index < 0 || index >= kApiGuideTabs) return;
  const ApiGuideEntry& entry = _apiGuide[static_cast<std::size_t>(index)];
  _apiTypeIndex = index;
  _apiUrl = entry.url;
  _paramGuideModels.setRows(entry.params);
  emit apiTypeIndexChanged();
  // Replaces whatever the user typed in the URL field, even when the current tab is picked again,
  // since an unchanged index is not refused here.
  setApiUrlController(_apiUrl);
}

void TutorialViewModel::tutorialGetProxyList() {
  QPointer<TutorialViewModel> self(this);
  InitialBinding::requestRepository().getProxyDetailListRequest(ignoreFailure, true,
                                                                [self](const Json& payload) {
                                                                  if (self)
                                                                    self->onConfigLoaded(payload);
                                                                });
}

void TutorialViewModel::onConfigLoaded(const Json& payload) {
  _loadedProxyConfig = payload;
  _proxyModels = ProxyModel::listFromPayload(payload);
  setConfigText(editableConfigText(payload));
  followProxies(_proxyModels, accountUpstream());  // the examples act on what was just loaded
}

void TutorialViewModel::manualChange(HomePageController* controller) {
  if (controller && !controller->loginViewModel()->requireSignIn()) return;
  auto config = manualChangeConfig(_configText, _loadedProxyConfig, _proxyModels);
  if (const auto* problem = std::get_if<ManualConfigProblem>(&config)) {
    InitialBinding::loadingOverlay().showError(problem->message);
    return;
  }
  QPointer<HomePageController> owner(controller);
  InitialBinding::requestRepository().manualChangeRequest(
      ignoreFailure, QString::fromStdString(std::get<Json>(config).dump()),
      [owner](const Json& payload) {
        InitialBinding::loadingOverlay().showSuccess(
            payload.is_string() ? QString::fromStdString(payload.get<std::string>())
                                : QString::fromStdString(payload.dump()));
        if (!owner) return;
        owner->setShowConfigSetting(false);
        owner->proxyListViewModel()->getProxyDetailList();
      });
}

}  // namespace qor::app
