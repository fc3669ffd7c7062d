#include "view_model/manual_config_rules.h"

#include <algorithm>
#include <set>

#include "language/translator.h"
#include "view_model/proxy_form_rules.h"

namespace qor::app {
namespace {

enum class Kind { WholeNumber, Text, TextList };

struct FieldKind {
  const char* key;
  Kind kind;
};

// Every field the core reads from a proxy, and what it must hold (null counts as absent).
constexpr FieldKind kFieldKinds[] = {
    {"index", Kind::WholeNumber},
    {"name", Kind::Text},
    {"zone", Kind::Text},
    {"country", Kind::Text},
    {"state", Kind::Text},
    {"city", Kind::Text},
    {"asn", Kind::Text},
    {"session", Kind::WholeNumber},
    {"session_time", Kind::WholeNumber},
    {"ip_type", Kind::WholeNumber},
    {"port", Kind::WholeNumber},
    {"multiply", Kind::WholeNumber},
    {"username", Kind::Text},
    {"password", Kind::Text},
    {"proxy_url", Kind::Text},
    {"proxy_server_region", Kind::Text},
    {"open_ports", Kind::TextList},
};

constexpr long long kLastPort = 65535;
constexpr long long kStickyIpType = 2;

QString tr(const char* key) { return Translator::instance().translate(QString::fromLatin1(key)); }

bool holds(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::WholeNumber:
      return value.is_number_integer();
    case Kind::Text:
      return value.is_string();
    case Kind::TextList:
      return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& element) {
               return element.is_string() || element.is_null();
             });
  }
  return false;
}

const char* kindMessage(Kind kind) {
  switch (kind) {
    case Kind::WholeNumber:
      return "Proxy %1: %2 must be a whole number";
    case Kind::Text:
      return "Proxy %1: %2 must be a text";
    case Kind::TextList:
      return "Proxy %1: %2 must be a list of texts";
  }
  return "";
}

long long numberOr0(const Json& proxy, const char* key) {
  const auto found = proxy.find(key);
  return found != proxy.end() && found->is_number_integer() ? found->get<long long>() : 0;
}

struct Range {
  long long index;
  long long first;
  long long count;
  // Whether this range starts or ends inside `other` (both orders together catch every overlap).
  bool reaches(const Range& other) const {
    const long long end = first + count;
    return (first >= other.first && first <= other.first + other.count - 1) ||
           (end >= other.first + 1 && end <= other.first + other.count);
  }
};

// What is wrong with one proxy on its own.
std::optional<QString> proxyProblem(const Json& proxy) {
  const QString index = QString::number(numberOr0(proxy, "index"));
  for (const FieldKind& field : kFieldKinds) {
    const auto value = proxy.find(field.key);
    if (value != proxy.end() && !value->is_null() && !holds(*value, field.kind)) {
      return tr(kindMessage(field.kind)).arg(index, QString::fromLatin1(field.key));
    }
  }
  const long long multiply = numberOr0(proxy, "multiply");
  // The core keeps proxies of no ports here (scripts write them), so 0 passes.
  if (multiply < 0 || multiply > proxy_form::kMaxPorts) {
    return tr("Proxy %1: multiply must be 0 to 1000").arg(index);
  }
  const long long port = numberOr0(proxy, "port");
  if (port < 1 || port + multiply - 1 > kLastPort) {
    return tr("Proxy %1: its ports (port to port + multiply - 1) must lie within 1 to 65535")
        .arg(index);
  }
  if (numberOr0(proxy, "ip_type") == kStickyIpType && numberOr0(proxy, "session_time") < 1) {
    return tr("Proxy %1: a sticky session needs session_time 1 or more").arg(index);
  }
  return std::nullopt;
}

// Two proxies with one index, or whose ports overlap.
std::optional<QString> clashProblem(const Json& proxies) {
  std::set<long long> seen;
  std::vector<Range> ranges;
  for (const Json& proxy : proxies) {
    const Range range{numberOr0(proxy, "index"), numberOr0(proxy, "port"),
                      numberOr0(proxy, "multiply")};
    if (!seen.insert(range.index).second) {
      return tr("Proxy %1: another proxy has the same index").arg(range.index);
    }
    ranges.push_back(range);
  }
  for (const Range& q : ranges) {
    for (const Range& r : ranges) {
      if (q.index != r.index && q.reaches(r)) {
        return tr("Proxy %1: its ports overlap those of proxy %2").arg(q.index).arg(r.index);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> proxyListProblem(const Json& proxies) {
  for (const Json& proxy : proxies) {
    if (auto problem = proxyProblem(proxy)) return problem;
  }
  return clashProblem(proxies);
}

}  // namespace qor::app
