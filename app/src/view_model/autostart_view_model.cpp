#include "view_model/autostart_view_model.h"

#include "common/initial_binding.h"
#include "common/loading_overlay.h"
#include "language/translator.h"

namespace qor::app {

AutostartViewModel::AutostartViewModel(AutostartEntry entry, QObject* parent)
    : QObject(parent), _entry(std::move(entry)) {
  refresh();
}

void AutostartViewModel::setEnabled(bool enabled) {
  const QString error = enabled ? _entry.enable() : _entry.disable();
  if (!error.isEmpty()) {
    InitialBinding::loadingOverlay().showError(
        Translator::instance().translate("The log-in start could not be changed") +
        QStringLiteral(": ") + error);
  }
  refresh();
}

void AutostartViewModel::refresh() {
  const bool enabled = _entry.isEnabled();
  if (_enabled == enabled) return;
  _enabled = enabled;
  emit enabledChanged();
}

}  // namespace qor::app
