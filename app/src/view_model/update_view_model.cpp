/*
 * Checks for a newer build and turns the answer into the state of the update notice. An update
 * found is stored and shown, while an empty answer hides the notice. The stored model also decides
 * whether the user may put the notice off.
 */
#include "view_model/update_view_model.h"

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "http/http_state.h"
#include "http/request_repository.h"
#include "language/translator.h"
#include "utils/browser.h"
#include "utils/package_info.h"

namespace qor::app {

void UpdateViewModel::setShowUpdate(bool show) {
  if (_showUpdate == show) return;
  _showUpdate = show;
  emit showUpdateChanged();
}

void UpdateViewModel::initUpdateViewModel() {
  // The build number goes out with the request, so it must be read before checkUpdate() runs.
  _versionNum = getPackageVersionNum();
  _buildNum = getPackageBuildNum();
  emit versionChanged();
  checkUpdate();
}

void UpdateViewModel::checkUpdate() {
  // The request layer has already shown the failure as a toast; only a time-out asks again.
  InitialBinding::requestRepository().checkUpdateRequest(
      [this](int code, const QString&) {
        if (code == HttpState::kTimeoutCode) checkUpdate();
      },
      [this](const std::optional<UpdateModel>& update) { onAnswer(update); }, _buildNum);
}

void UpdateViewModel::onAnswer(const std::optional<UpdateModel>& update) {
  if (!update) {
    setShowUpdate(false);
    return;
  }
  _updateModel = *update;
  // Announced before the notice opens, so that its text and forced state already belong to this
  // update.
  emit updateModelChanged();
  setShowUpdate(true);
}

void UpdateViewModel::remindLater() {
  if (isForced()) {
    showForcedNotice();
    return;
  }
  setShowUpdate(false);
}

void UpdateViewModel::updateAndRestart() {
  // Unlike remindLater(), a forced update does not stop here: the message shows and the browser
  // still opens.
  if (isForced()) showForcedNotice();
  jumpBrowser(_updateModel.down_url.value_or(QString()));
}

void UpdateViewModel::showForcedNotice() {
  InitialBinding::loadingOverlay().showInfo(
      Translator::instance().translate(QStringLiteral("Please update it before using")));
}

}  // namespace qor::app
