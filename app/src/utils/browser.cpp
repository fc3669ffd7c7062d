/*
 * Checks a link and passes it to the desktop's default browser only if it is a web address.
 */
#include "utils/browser.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcBrowser, "qor.app.browser")

}  // namespace

bool jumpBrowser(const QString& url) {
  if (url.isEmpty()) return false;
  const QUrl address(url, QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  // A link without a scheme, such as a bare domain name, is refused as well, since its scheme is
  // empty.
  if (!address.isValid() || address.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    qCWarning(lcBrowser) << "not opening a link that is not a web page:" << url;
    return false;
  }
  return QDesktopServices::openUrl(address);
}

}  // namespace qor::app
