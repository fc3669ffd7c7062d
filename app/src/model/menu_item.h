#pragma once
// One choice of a drop-down: the label shown (a translation key) and the value it stands for.

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

namespace qor::app {

struct MenuItem {
  QString label;
  QString value;

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// For the views: a list of {"label", "value"} maps.
inline QVariantList menuItemsVariant(const std::vector<MenuItem>& items) {
  QVariantList list;
  for (const MenuItem& item : items) {
    list.append(
        QVariantMap{{QStringLiteral("label"), item.label}, {QStringLiteral("value"), item.value}});
  }
  return list;
}

}  // namespace qor::app
