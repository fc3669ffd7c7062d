#include "view_model/proxy_check_view_model.h"

#include <QPointer>

#include "common/initial_binding.h"
#include "http/request_repository.h"
#include "language/translator.h"

namespace qor::app {

void ProxyCheckViewModel::setVisible(bool visible) {
  if (_visible == visible) return;
  _visible = visible;
  if (!_visible) ++_serial;  // a check still running is no longer shown
  emit changed();
}

void ProxyCheckViewModel::clearResult() {
  _ok = false;
  _ip.clear();
  _location.clear();
  _latencyText.clear();
  _error.clear();
}

void ProxyCheckViewModel::check(int proxyIndex, const QString& name) {
  const int serial = ++_serial;
  _visible = true;
  _busy = true;
  _proxyName = name;
  clearResult();
  // Emitted before the request, so the popup opens busy and without the previous proxy's result.
  emit changed();
  // The callbacks may run after this object is destroyed; the QPointer is null by then and they do
  // nothing.
  QPointer<ProxyCheckViewModel> self(this);
  InitialBinding::requestRepository().checkProxyRequest(
      [self, serial](int, const QString& message) {
        if (self) self->applyFailure(serial, message);
      },
      proxyIndex,
      [self, serial](const Json& data) {
        if (self) self->applyAnswer(serial, data);
      });
}

void ProxyCheckViewModel::applyAnswer(int serial, const Json& data) {
  if (serial != _serial) return;
  _busy = false;
  clearResult();
  bool ok = false;
  (void)readRequired(data, "ok", ok);
  qint64 latency = 0;
  if (readRequired(data, "latency_ms", latency))
    _latencyText = QStringLiteral("%1 ms").arg(latency);
  if (ok && readRequired(data, "ip", _ip)) {
    _ok = true;
    (void)readRequired(data, "location", _location);
  } else if (!readRequired(data, "error", _error)) {
    _error = Translator::instance().translate(QStringLiteral("no answer"));
  }
  emit changed();
}

void ProxyCheckViewModel::applyFailure(int serial, const QString& message) {
  if (serial != _serial) return;
  _busy = false;
  clearResult();
  _error = message;
  emit changed();
}

}  // namespace qor::app
