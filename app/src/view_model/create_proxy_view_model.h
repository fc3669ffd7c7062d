#pragma once
// The create dialog's form and the request that adds the proxy: the shared form and the number
// of ports.

#include <QtQml/qqmlregistration.h>

#include "model/json_fields.h"
#include "view_model/proxy_form_view_model.h"

namespace qor::app {

class HomePageController;
class SearchViewModel;

class CreateProxyViewModel : public qor::app::ProxyFormViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the home controller")
  // Takes what the Proxy Number rules allow; a refused edit notifies too.
  Q_PROPERTY(QString proxyNumberController READ proxyNumberController WRITE setProxyNumberController
                 NOTIFY formChanged)
  // What is wrong with the Proxy Number (a translation key), or empty.
  Q_PROPERTY(QString proxyNumberProblem READ proxyNumberProblem NOTIFY formChanged)

 public:
  static constexpr int kRotatingHeight = 400;
  static constexpr int kStickyHeight = 450;

  explicit CreateProxyViewModel(QObject* parent = nullptr)
      : ProxyFormViewModel(kRotatingHeight, kStickyHeight, parent) {}

  const QString& proxyNumberController() const { return _proxyNumber; }
  void setProxyNumberController(const QString& text);
  QString proxyNumberProblem() const;
  // An empty Proxy Number becomes "1" when the field loses the focus.
  Q_INVOKABLE void proxyNumberFocusLost();

  // A fresh form on every opening: the choices, the area fields, the defaults, no states.
  Q_INVOKABLE void initCreateResource(HomePageController* controller);

  // The proxy this form describes, keys in their fixed order; or the first field to fix.
  Built config(const SearchViewModel& areas) const;
  // Sends config(), or names the field to fix; on success emits proxyCreated and refreshes the
  // list.
  Q_INVOKABLE void createProxy(HomePageController* controller);

 signals:
  void proxyCreated();

 private:
  void resetCreateResource();

  QString _proxyNumber;
};

}  // namespace qor::app
