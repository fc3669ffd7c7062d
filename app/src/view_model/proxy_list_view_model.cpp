#include "view_model/proxy_list_view_model.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "common/initial_binding.h"
#include "http/request_repository.h"

namespace qor::app {

void ProxyListViewModel::getProxyDetailList(bool isLoading) {
  InitialBinding::requestRepository().getProxyDetailListRequest(
      [this](int, const QString&) {
        if (!_isTimerStarted) _startTimer();
      },
      isLoading, [this](const Json& payload) { onList(payload); });
}

void ProxyListViewModel::onList(const Json& payload) {
  _cancelTimer();
  std::vector<ProxyModel> proxies;
  if (payload.is_object()) {
    const auto contact = payload.find("contact");
    if (contact != payload.end() && contact->is_object()) {
      const auto list = contact->find("proxies");
      if (list != contact->end() && list->is_array()) {
        for (const Json& entry : *list) {
          if (auto proxy = ProxyModel::fromJson(entry)) proxies.push_back(std::move(*proxy));
        }
      }
    }
  }
  _proxyList = std::move(proxies);
  emit proxyListChanged();
}

void ProxyListViewModel::resetVariables() {
  _cancelTimer();
  _isTimerStarted = false;
  _proxyList.clear();
  emit proxyListChanged();
}

void ProxyListViewModel::_startTimer() {
  _isTimerStarted = true;
  _timer = std::make_unique<QTimer>();
  _timer->setInterval(kRetryPeriodMs);
  connect(_timer.get(), &QTimer::timeout, this, [this] { getProxyDetailList(false); });
  _timer->start();
}

void ProxyListViewModel::_cancelTimer() { _timer.reset(); }

QVariantList ProxyListViewModel::proxyListVariant() const {
  QVariantList list;
  for (const ProxyModel& proxy : _proxyList) {
    list.append(QJsonDocument::fromJson(QByteArray::fromStdString(proxy.toJson().dump()))
                    .object()
                    .toVariantMap());
  }
  return list;
}

}  // namespace qor::app
