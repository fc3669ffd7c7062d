#pragma once
// The account panel's "Start QorManager when I log in".

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "desktop/autostart_entry.h"

namespace qor::app {

class AutostartViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

 public:
  explicit AutostartViewModel(AutostartEntry entry, QObject* parent = nullptr);

  // As the entry on disk says: a file that the desktop hid counts as off.
  bool enabled() const { return _enabled; }
  // Writes or removes the entry; a failure is shown as an error toast and the switch stays.
  Q_INVOKABLE void setEnabled(bool enabled);
  // Reads the entry again (the desktop's own settings may have changed it).
  Q_INVOKABLE void refresh();

 signals:
  void enabledChanged();

 private:
  AutostartEntry _entry;
  bool _enabled = false;
};

}  // namespace qor::app
