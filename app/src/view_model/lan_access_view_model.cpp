#include "view_model/lan_access_view_model.h"

#include "common/initial_binding.h"
#include "http/request_repository.h"

namespace qor::app {

QString LanAccessViewModel::shownSecret() const {
  return _enabled ? InitialBinding::requestRepository().apiSecret() : QString();
}

void LanAccessViewModel::refresh() {
  // Quiet: no failure callback, no error toast (the core may not be up yet).
  InitialBinding::requestRepository().getLanAccessRequest(
      {}, [this](const Json& payload) { onAnswer(payload); });
}

void LanAccessViewModel::setEnabled(bool enabled) {
  // A failure leaves the switch as the core has it; the request layer shows the error.
  InitialBinding::requestRepository().setLanAccessRequest(
      [this](int, const QString&) { emit enabledChanged(); }, enabled,
      [this](const Json& payload) { onAnswer(payload); });
}

void LanAccessViewModel::onAnswer(const Json& payload) {
  const auto found = payload.is_object() ? payload.find("enabled") : payload.end();
  const bool enabled = found != payload.end() && found->is_boolean() && found->get<bool>();
  if (_enabled == enabled) return;
  _enabled = enabled;
  emit enabledChanged();
}

}  // namespace qor::app
