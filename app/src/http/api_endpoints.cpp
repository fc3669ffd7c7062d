/*
 * Resolves the two service base URLs, letting an environment value win over the compiled default.
 */
#include "http/api_endpoints.h"

#include <QtGlobal>

namespace qor::app {
namespace {

QString setting(const char* variable, const char* fallback) {
  // Trimming comes first so that a variable holding only spaces counts as unset and yields the
  // fallback.
  const QString value = qEnvironmentVariable(variable).trimmed();
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

QString accountServiceBaseUrl() {
  return setting("QOR_ACCOUNT_API_URL", QOR_ACCOUNT_API_URL_DEFAULT);
}

QString webApiBaseUrl() { return setting("QOR_WEB_API_URL", QOR_WEB_API_URL_DEFAULT); }

}  // namespace qor::app
