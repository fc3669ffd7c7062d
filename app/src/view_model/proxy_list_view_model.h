#pragma once
// The proxies the core reports, refreshed from its control API. After the core is started the
// list is polled once a second until the core first answers.

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "model/proxy_model.h"

namespace qor::app {

class ProxyListViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  Q_PROPERTY(QVariantList proxyList READ proxyListVariant NOTIFY proxyListChanged)

 public:
  static constexpr int kRetryPeriodMs = 1000;

  using QObject::QObject;

  const std::vector<ProxyModel>& proxyList() const { return _proxyList; }
  bool isTimerStarted() const { return _isTimerStarted; }
  bool timerRunning() const { return _timer != nullptr; }

  // Refreshes the list; a failure starts the retry timer once.
  Q_INVOKABLE void getProxyDetailList(bool isLoading = false);
  // Back to the start state (sign-out).
  void resetVariables();

 signals:
  void proxyListChanged();

 private:
  void onList(const Json& payload);
  void _startTimer();
  void _cancelTimer();
  QVariantList proxyListVariant() const;

  bool _isTimerStarted = false;
  std::unique_ptr<QTimer> _timer;
  std::vector<ProxyModel> _proxyList;
};

}  // namespace qor::app
