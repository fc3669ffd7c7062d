#pragma once
// The create-proxy dialog's state.

#include <QtQml/qqmlregistration.h>

#include "view_model/area_resource.h"

namespace qor::app {

class CreateProxyViewModel : public AreaResource {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // 400 while the session is rotating, 450 while sticky (its session time row shows).
  Q_PROPERTY(int dialogHeight READ dialogHeight NOTIFY dialogHeightChanged)

 public:
  static constexpr int kRotatingHeight = 400;

  using AreaResource::AreaResource;

  int dialogHeight() const { return _dialogHeight; }

  // A fresh form on every opening of the dialog.
  Q_INVOKABLE void initCreateResource() {
    resetAreaResource();
    setDialogHeight(kRotatingHeight);
  }

 signals:
  void dialogHeightChanged();

 private:
  void setDialogHeight(int height) {
    if (_dialogHeight == height) return;
    _dialogHeight = height;
    emit dialogHeightChanged();
  }

  int _dialogHeight = kRotatingHeight;
};

}  // namespace qor::app
