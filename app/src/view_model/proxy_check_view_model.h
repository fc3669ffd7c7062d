#pragma once
// The "Check" popup of a proxy row: one request through the proxy to an IP-echo service, made by
// the core, and what it found — the exit IP, where it is and how long it took, or why it failed.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/json_fields.h"

namespace qor::app {

class ProxyCheckViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the proxy list view model")
  Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool ok READ ok NOTIFY changed)
  Q_PROPERTY(QString proxyName READ proxyName NOTIFY changed)
  Q_PROPERTY(QString ip READ ip NOTIFY changed)
  Q_PROPERTY(QString location READ location NOTIFY changed)
  Q_PROPERTY(QString latencyText READ latencyText NOTIFY changed)  // "123 ms"
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  using QObject::QObject;

  bool visible() const { return _visible; }
  void setVisible(bool visible);
  bool busy() const { return _busy; }
  bool ok() const { return _ok; }
  const QString& proxyName() const { return _proxyName; }
  const QString& ip() const { return _ip; }
  const QString& location() const { return _location; }
  const QString& latencyText() const { return _latencyText; }
  const QString& error() const { return _error; }

  // Opens the popup and checks the proxy; an answer to an earlier check is dropped.
  Q_INVOKABLE void check(int proxyIndex, const QString& name);
  // Takes the core's answer (the envelope's data) to the check numbered `serial`.
  void applyAnswer(int serial, const Json& data);
  void applyFailure(int serial, const QString& message);

 signals:
  void changed();

 private:
  void clearResult();

  bool _visible = false;
  bool _busy = false;
  bool _ok = false;
  int _serial = 0;
  QString _proxyName;
  QString _ip;
  QString _location;
  QString _latencyText;
  QString _error;
};

}  // namespace qor::app
