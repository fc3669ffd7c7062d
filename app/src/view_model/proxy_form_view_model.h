#pragma once
// What the create and change dialogs share: product, session kind and time, server region, the
// name, the selector choices and the dialog's height by session kind. The area fields are the
// shared SearchViewModel's.

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <variant>
#include <vector>

#include "model/json_fields.h"
#include "model/menu_item.h"
#include "view_model/area_resource.h"
#include "view_model/proxy_form_rules.h"

namespace qor::app {

class SearchViewModel;

class ProxyFormViewModel : public qor::app::AreaResource {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The create and change view models are one")
  Q_PROPERTY(int dialogHeight READ dialogHeight NOTIFY formChanged)
  Q_PROPERTY(QString selectedZone READ selectedZone WRITE setSelectedZone NOTIFY formChanged)
  Q_PROPERTY(int selectedIpType READ selectedIpType WRITE setSelectedIpType NOTIFY formChanged)
  Q_PROPERTY(QString selectedRegion READ selectedRegion WRITE setSelectedRegion NOTIFY formChanged)
  Q_PROPERTY(QVariantList proxyTypeItems READ proxyTypeItems NOTIFY formChanged)
  Q_PROPERTY(QVariantList sessionTypeItems READ sessionTypeItems NOTIFY formChanged)
  Q_PROPERTY(QVariantList serverRegionItems READ serverRegionItems NOTIFY formChanged)
  Q_PROPERTY(QString nameController READ nameController WRITE setNameController NOTIFY formChanged)
  // Takes what the Session Time rules allow; a refused edit notifies too, so that a field
  // showing the refused text shows the kept one again.
  Q_PROPERTY(QString sessionTimeController READ sessionTimeController WRITE setSessionTimeController
                 NOTIFY formChanged)
  // What is wrong with the Session Time of a sticky session (a translation key), or empty.
  Q_PROPERTY(QString sessionTimeProblem READ sessionTimeProblemText NOTIFY formChanged)

 public:
  // The dialog's height while rotating and while sticky (its Session Time row shows).
  ProxyFormViewModel(int rotatingHeight, int stickyHeight, QObject* parent = nullptr);

  int dialogHeight() const { return _selectedIpType == 1 ? _rotatingHeight : _stickyHeight; }
  const QString& selectedZone() const { return _selectedZone; }
  void setSelectedZone(const QString& zone);
  int selectedIpType() const { return _selectedIpType; }
  void setSelectedIpType(int ipType);
  bool isSticky() const { return _selectedIpType == 2; }
  const QString& selectedRegion() const { return _selectedRegion; }
  void setSelectedRegion(const QString& region);
  QVariantList proxyTypeItems() const { return menuItemsVariant(_proxyTypeItems); }
  QVariantList sessionTypeItems() const { return menuItemsVariant(_sessionTypeItems); }
  QVariantList serverRegionItems() const { return menuItemsVariant(_serverRegionItems); }
  const QString& nameController() const { return _name; }
  void setNameController(const QString& name);
  const QString& sessionTimeController() const { return _sessionTime; }
  void setSessionTimeController(const QString& text);
  QString sessionTimeProblemText() const;

  Q_INVOKABLE void increaseSessionTime();
  Q_INVOKABLE void decreaseSessionTime();
  // An empty Session Time becomes "1" when the field loses the focus.
  Q_INVOKABLE void sessionTimeFocusLost();

 signals:
  void formChanged();

 protected:
  // The selector choices, the regions from the stored account record.
  void setChoices();
  const std::vector<MenuItem>& serverRegions() const { return _serverRegionItems; }
  using Built = std::variant<Json, proxy_form::FieldProblem>;
  // The areas the three fields name as `country`, `state` and `city` ("Random" removes the key),
  // then the Session Time of a sticky session; the first field to fix instead, top down.
  Built withAreasAndSession(Json config, const SearchViewModel& areas) const;
  // An error toast naming the field to fix and what is wrong with it.
  static void showProblem(const proxy_form::FieldProblem& problem);

 private:
  int _rotatingHeight;
  int _stickyHeight;
  QString _selectedZone = QStringLiteral("qor");
  int _selectedIpType = 1;
  QString _selectedRegion;
  std::vector<MenuItem> _proxyTypeItems;
  std::vector<MenuItem> _sessionTypeItems;
  std::vector<MenuItem> _serverRegionItems;
  QString _name;
  QString _sessionTime;
};

}  // namespace qor::app
