#pragma once
// The change-proxy dialog's state.

#include <QtQml/qqmlregistration.h>

#include "view_model/area_resource.h"

namespace qor::app {

class ChangeProxyViewModel : public AreaResource {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")

 public:
  using AreaResource::AreaResource;
};

}  // namespace qor::app
