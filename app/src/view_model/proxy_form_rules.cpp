#include "view_model/proxy_form_rules.h"

#include <QRegularExpression>

namespace qor::app::proxy_form {
namespace {

// Empty text counts as digits, so a field can be cleared while typing. The length limit also keeps
// the later toInt() within range.
bool isDigits(const QString& text, int maxDigits) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
  return text.size() <= maxDigits && digits.match(text).hasMatch();
}

// With 3 digits and a maximum of 120: "45" stays, "150" becomes "120", "12a" and "1000" become
// "1", and empty stays empty.
QString capped(const QString& text, int maxDigits, int maxValue) {
  if (!isDigits(text, maxDigits)) return QStringLiteral("1");
  if (!text.isEmpty() && text.toInt() > maxValue) return QString::number(maxValue);
  return text;
}

bool inRange(const QString& text, int low, int high) {
  bool isNumber = false;
  const int value = text.toInt(&isNumber);
  return isNumber && value >= low && value <= high;
}

}  // namespace

QString sessionTimeAfterEdit(const QString& text) { return capped(text, 3, kMaxSessionMinutes); }

QString sessionTimeIncreased(const QString& text) {
  if (text.isEmpty()) return text;
  const int minutes = text.toInt();
  // Stops at the limit: "119" gives "120", and "120" stays "120".
  return QString::number(minutes < kMaxSessionMinutes ? minutes + 1 : kMaxSessionMinutes);
}

QString sessionTimeDecreased(const QString& text) {
  if (text.isEmpty()) return text;
  const int minutes = text.toInt();
  // Stops at the lower end: "2" gives "1", and "1" stays "1".
  return QString::number(minutes > 1 ? minutes - 1 : 1);
}

QString proxyNumberAfterEdit(const QString& text) { return capped(text, 4, kMaxPorts); }

std::optional<QString> sessionTimeProblem(const QString& text) {
  if (inRange(text, 1, kMaxSessionMinutes)) return std::nullopt;
  return QString::fromLatin1(kStickyNeedsMinutes);
}

std::optional<QString> proxyNumberProblem(const QString& text) {
  if (inRange(text, 1, kMaxPorts)) return std::nullopt;
  return QString::fromLatin1(kProxyNumberOutOfRange);
}

QString filledOnLeave(const QString& text) { return text.isEmpty() ? QStringLiteral("1") : text; }

std::vector<MenuItem> proxyTypeItems() {
  return {{QStringLiteral("Residential Proxies"), QStringLiteral("qor")},
          {QStringLiteral("ISP Proxies"), QStringLiteral("isp")}};
}

// The values match the form's session kind numbers, 1 for rotating and 2 for sticky.
std::vector<MenuItem> sessionTypeItems() {
  return {{QStringLiteral("Rotating"), QStringLiteral("1")},
          {QStringLiteral("Sticky"), QStringLiteral("2")}};
}

std::vector<MenuItem> serverRegionItems(const std::optional<LoginModel>& login) {
  const std::optional<ProxyDomainModel> domain = login ? login->proxy_domain : std::nullopt;
  // Takes a pointer to member so that one lambda reads any of the address fields, giving an empty
  // string when the domain or the field is missing. The four regions are therefore listed even
  // without an account.
  const auto address = [&](std::optional<QString> ProxyDomainModel::*member) {
    return domain ? ((*domain).*member).value_or(QString()) : QString();
  };
  return {{QStringLiteral("Common"), address(&ProxyDomainModel::common_continent)},
          {QStringLiteral("NA"), address(&ProxyDomainModel::us_continent)},
          {QStringLiteral("AS"), address(&ProxyDomainModel::sg_continent)},
          {QStringLiteral("EU"), address(&ProxyDomainModel::de_continent)}};
}

}  // namespace qor::app::proxy_form
