/*
 * Assembles the headers sent with each request from the stored login and language, the device id
 * and the build number. The caller supplies the time.
 */
#include "http/request_headers.h"

#include <optional>

#include "storage/local_storage.h"
#include "utils/device_id.h"
#include "utils/package_info.h"

namespace qor::app {
namespace {

// A missing value leaves the header out altogether, whereas an empty string is still sent as an
// empty header.
void add(HeaderList& headers, const char* name, const std::optional<QString>& value) {
  if (value) headers.append({QByteArray(name), value->toUtf8()});
}

}  // namespace

HeaderList buildRequestHeaders(LocalStorage& storage, qint64 secondsSinceEpoch) {
  const auto login = storage.getLoginModel();
  const auto language = storage.getLanguageModel();
  const QString languageCode = language ? language->languageCode : QStringLiteral("en");
  // Stays unset without a login or its info, and then neither uid nor username is sent.
  std::optional<QString> username;
  if (login && login->info) username = login->info->username;

  HeaderList headers;
  add(headers, "session-id", login ? login->session_id : std::nullopt);
  add(headers, "platform", QStringLiteral("mac_apm"));
  // This header knows two values while "lang" carries the stored code unchanged: "zh" gives zh_hk
  // and zh, "fr" gives en and fr.
  add(headers, "language",
      languageCode == QStringLiteral("zh") ? QStringLiteral("zh_hk") : QStringLiteral("en"));
  add(headers, "lang", languageCode);
  add(headers, "channel", QStringLiteral("normal"));
  add(headers, "uid", username);
  add(headers, "username", username);
  add(headers, "union-id", getUUID(storage));
  add(headers, "version", getPackageBuildNum());
  add(headers, "oem", QStringLiteral("roreriro"));
  add(headers, "timestamp", QString::number(secondsSinceEpoch));
  return headers;
}

}  // namespace qor::app
