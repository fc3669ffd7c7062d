#pragma once
// The change dialog's form for one proxy, and the request that changes it. The number of ports,
// the ports, `asn` and `open_ports` stay the proxy's own.

#include <QtQml/qqmlregistration.h>
#include <optional>

#include "model/proxy_model.h"
#include "view_model/proxy_form_view_model.h"

namespace qor::app {

class HomePageController;
class SearchViewModel;

class ChangeProxyViewModel : public qor::app::ProxyFormViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // The dialog is open (once the proxy's area data has loaded); closing it clears this.
  Q_PROPERTY(bool showDialog READ showDialog WRITE setShowDialog NOTIFY showDialogChanged)
  // "12023" or "12023 - 12032", after "Proxy on port".
  Q_PROPERTY(QString portsText READ portsText NOTIFY editedProxyChanged)

 public:
  static constexpr int kRotatingHeight = 380;
  static constexpr int kStickyHeight = 420;

  explicit ChangeProxyViewModel(QObject* parent = nullptr)
      : ProxyFormViewModel(kRotatingHeight, kStickyHeight, parent) {}

  const std::optional<ProxyModel>& editedProxy() const { return _editedProxy; }
  QString portsText() const;
  bool showDialog() const { return _showDialog; }
  void setShowDialog(bool show);
  // Kept between openings: a proxy without a session time shows the last one seen here.
  int sessionTime() const { return _sessionTime; }

  // Prepares the form from `proxy` and loads its country's areas; the dialog opens when they
  // have loaded (a failed request keeps it closed; the transport has said why).
  void initChangeResource(HomePageController& controller, const ProxyModel& proxy);

  // The proxy as it will be saved; or the first field to fix (nothing edited gives nothing).
  std::optional<Built> config(const SearchViewModel& areas) const;
  // Sends config(), or names the field to fix; on success closes the dialog and refreshes the
  // list.
  Q_INVOKABLE void changeProxy(HomePageController* controller);

 signals:
  void showDialogChanged();
  void editedProxyChanged();

 private:
  void onAreasLoaded(HomePageController& controller);

  std::optional<ProxyModel> _editedProxy;
  int _sessionTime = 5;
  bool _showDialog = false;
};

}  // namespace qor::app
