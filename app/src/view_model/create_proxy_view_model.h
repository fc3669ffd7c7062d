#pragma once
// The create dialog's form: name, product, session kind and time, server region and the number of
// ports, and the request that adds the proxy. The area fields are the shared SearchViewModel's.

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "model/menu_item.h"
#include "view_model/area_resource.h"

namespace qor::app {

class HomePageController;
class SearchViewModel;

class CreateProxyViewModel : public AreaResource {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // 400 while the session is rotating, 450 while sticky (its Session Time row shows).
  Q_PROPERTY(int dialogHeight READ dialogHeight NOTIFY formChanged)
  Q_PROPERTY(QString selectedZone READ selectedZone WRITE setSelectedZone NOTIFY formChanged)
  Q_PROPERTY(int selectedIpType READ selectedIpType WRITE setSelectedIpType NOTIFY formChanged)
  Q_PROPERTY(QString selectedRegion READ selectedRegion WRITE setSelectedRegion NOTIFY formChanged)
  Q_PROPERTY(QVariantList proxyTypeItems READ proxyTypeItems NOTIFY formChanged)
  Q_PROPERTY(QVariantList sessionTypeItems READ sessionTypeItems NOTIFY formChanged)
  Q_PROPERTY(QVariantList serverRegionItems READ serverRegionItems NOTIFY formChanged)
  Q_PROPERTY(QString nameController READ nameController WRITE setNameController NOTIFY formChanged)
  // The number fields take what their rules allow; a refused edit notifies too, so that a field
  // showing the refused text shows the kept one again.
  Q_PROPERTY(QString proxyNumberController READ proxyNumberController WRITE
                 setProxyNumberController NOTIFY formChanged)
  Q_PROPERTY(QString sessionTimeController READ sessionTimeController WRITE
                 setSessionTimeController NOTIFY formChanged)

 public:
  static constexpr int kRotatingHeight = 400;
  static constexpr int kStickyHeight = 450;

  using AreaResource::AreaResource;

  int dialogHeight() const { return _selectedIpType == 1 ? kRotatingHeight : kStickyHeight; }
  const QString& selectedZone() const { return _selectedZone; }
  void setSelectedZone(const QString& zone);
  int selectedIpType() const { return _selectedIpType; }
  void setSelectedIpType(int ipType);
  const QString& selectedRegion() const { return _selectedRegion; }
  void setSelectedRegion(const QString& region);
  QVariantList proxyTypeItems() const { return menuItemsVariant(_proxyTypeItems); }
  QVariantList sessionTypeItems() const { return menuItemsVariant(_sessionTypeItems); }
  QVariantList serverRegionItems() const { return menuItemsVariant(_serverRegionItems); }
  const QString& nameController() const { return _name; }
  void setNameController(const QString& name);
  const QString& proxyNumberController() const { return _proxyNumber; }
  void setProxyNumberController(const QString& text);
  const QString& sessionTimeController() const { return _sessionTime; }
  void setSessionTimeController(const QString& text);

  // A fresh form on every opening: the choices, the area fields, the defaults, no states.
  Q_INVOKABLE void initCreateResource(HomePageController* controller);
  Q_INVOKABLE void increaseSessionTime();
  Q_INVOKABLE void decreaseSessionTime();
  // A number field left empty becomes "1" when it loses the focus.
  Q_INVOKABLE void proxyNumberFocusLost();
  Q_INVOKABLE void sessionTimeFocusLost();

  // The proxy this form describes, keys in the order the core's log and tests expect; nothing
  // while a number the proxy needs is empty.
  std::optional<Json> config(const SearchViewModel& areas) const;
  // Sends config(); on success emits proxyCreated and refreshes the list.
  Q_INVOKABLE void createProxy(HomePageController* controller);

 signals:
  void formChanged();
  void proxyCreated();

 private:
  void resetCreateResource();

  QString _selectedZone = QStringLiteral("qor");
  int _selectedIpType = 1;
  QString _selectedRegion = QStringLiteral("Common");
  std::vector<MenuItem> _proxyTypeItems;
  std::vector<MenuItem> _sessionTypeItems;
  std::vector<MenuItem> _serverRegionItems;
  QString _name;
  QString _proxyNumber;
  QString _sessionTime;
};

}  // namespace qor::app
