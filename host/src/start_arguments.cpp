#include "start_arguments.h"

#include <QVariantMap>
#include <charconv>
#include <string>

namespace qor::host {
namespace {

// The type is tested before toString because QVariant would also convert a number: the text "8080"
// passes, the integer 8080 is refused.
Result<QByteArray> textArgument(const QVariantMap& map, const QString& key) {
  const auto found = map.constFind(key);
  if (found == map.constEnd()) return {{}, Error("missing argument " + key.toStdString())};
  if (found->typeId() != QMetaType::QString) {
    return {{}, Error("argument " + key.toStdString() + " is not a text")};
  }
  return {found->toString().toUtf8(), {}};
}

// Whole text as a decimal int64 with an optional sign; no blanks, no other characters.
Result<std::int64_t> parsePort(const QByteArray& text) {
  const char* first = text.constData();
  const char* last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-')
      return {0, Error("port has two signs: " + text.toStdString())};
  }
  std::int64_t port = 0;
  const auto [end, ec] = std::from_chars(first, last, port);
  if (first == last || ec != std::errc() || end != last) {
    return {0, Error("port is not a decimal integer: " + text.toStdString())};
  }
  return {port, {}};
}

}  // namespace

Result<StartArguments> parseStartArguments(const QVariant& arguments) {
  if (arguments.typeId() != QMetaType::QVariantMap) return {{}, Error("arguments are not a map")};
  const QVariantMap map = arguments.toMap();

  auto username = textArgument(map, QStringLiteral("username"));
  if (username.err) return {{}, username.err};
  auto password = textArgument(map, QStringLiteral("password"));
  if (password.err) return {{}, password.err};
  const auto portText = textArgument(map, QStringLiteral("port"));
  if (portText.err) return {{}, portText.err};
  const auto port = parsePort(portText.value);
  if (port.err) return {{}, port.err};

  return {StartArguments{std::move(username.value), std::move(password.value), port.value}, {}};
}

}  // namespace qor::host
