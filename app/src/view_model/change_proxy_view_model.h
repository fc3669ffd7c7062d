#pragma once
// The change-proxy dialog's state: the proxy being edited.

#include <QtQml/qqmlregistration.h>
#include <optional>

#include "model/proxy_model.h"
#include "view_model/area_resource.h"

namespace qor::app {

class ChangeProxyViewModel : public AreaResource {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(QString editedName READ editedName NOTIFY editedProxyChanged)

 public:
  using AreaResource::AreaResource;

  const std::optional<ProxyModel>& editedProxy() const { return _editedProxy; }
  QString editedName() const { return _editedProxy ? _editedProxy->name : QString(); }

  // Takes the entry the user chose to edit.
  void initChangeResource(const ProxyModel& proxy) {
    resetAreaResource();
    _editedProxy = proxy;
    emit editedProxyChanged();
  }

 signals:
  void editedProxyChanged();

 private:
  std::optional<ProxyModel> _editedProxy;
};

}  // namespace qor::app
