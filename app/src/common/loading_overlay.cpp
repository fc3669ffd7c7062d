/*
 * Keeps spinner and toast exclusive: showing one clears the other, and the views learn of it
 * through the single changed signal.
 */
#include "common/loading_overlay.h"

#include <QJSEngine>

#include "common/initial_binding.h"
#include "common/toast_text.h"

namespace qor::app {

LoadingOverlay::LoadingOverlay(QObject* parent) : QObject(parent) {
  _toastTimer.setSingleShot(true);
  _toastTimer.setInterval(displayDuration());
  connect(&_toastTimer, &QTimer::timeout, this, &LoadingOverlay::dismiss);
}

LoadingOverlay* LoadingOverlay::create(QQmlEngine*, QJSEngine*) {
  LoadingOverlay* overlay = &InitialBinding::loadingOverlay();
  QJSEngine::setObjectOwnership(overlay, QJSEngine::CppOwnership);
  return overlay;
}

void LoadingOverlay::showLoading() {
  // A toast's timer left running would call dismiss and take the new spinner down.
  _toastTimer.stop();
  _loading = true;
  _toastVisible = false;
  emit changed();
}

void LoadingOverlay::hideLoading() {
  if (!_loading) return;
  _loading = false;
  emit changed();
}

void LoadingOverlay::dismiss() {
  _toastTimer.stop();
  if (!_loading && !_toastVisible) return;
  _loading = false;
  _toastVisible = false;
  emit changed();
}

void LoadingOverlay::showToast(ToastKind kind, const QString& text) {
  _loading = false;
  _toastVisible = true;
  _toastText = shownToastText(text);
  _toastKind = kind;
  // Starting a running timer begins it again, so a second toast gets its full 2000 ms.
  _toastTimer.start();
  emit changed();
}

}  // namespace qor::app
