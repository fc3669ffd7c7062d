#pragma once
// "Allow devices on my network" in the account panel: whether other machines may use the proxy
// ports (and the control API with the secret), switched through the core's control API, and the
// secret to show while they may.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/json_fields.h"

namespace qor::app {

class LanAccessViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
  // The control API's secret while LAN access is on, for the user's scripts elsewhere; "" when off.
  Q_PROPERTY(QString shownSecret READ shownSecret NOTIFY enabledChanged)

 public:
  using QObject::QObject;

  bool enabled() const { return _enabled; }
  QString shownSecret() const;

  // Asks the core for the current state.
  Q_INVOKABLE void refresh();
  // Turns LAN access on or off in the core; the switch follows the core's answer.
  Q_INVOKABLE void setEnabled(bool enabled);

 signals:
  void enabledChanged();

 private:
  // Takes {"enabled": bool} from the core's answer.
  void onAnswer(const Json& payload);

  bool _enabled = false;
};

}  // namespace qor::app
