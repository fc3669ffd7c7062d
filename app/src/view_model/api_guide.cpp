#include "view_model/api_guide.h"

#include <QUrl>

#include "language/translator.h"

namespace qor::app {
namespace {

// An example proxy for "config": the fields a new proxy takes, in the order the core writes them.
Json exampleConfig() {
  return {{"name", "snd"}, {"zone", "qor"}, {"country", "us"},   {"state", ""},  {"city", ""},
          {"asn", ""},     {"session", 0},  {"session_time", 5}, {"ip_type", 1}, {"multiply", 1}};
}

// A new proxy on the account's upstream.
Json addConfig(const ApiExampleTarget& target) {
  Json config = exampleConfig();
  config["proxy_url"] = target.upstream.toStdString();
  return config;
}

// The target's own settings, so that opening the example changes nothing but proves the call.
Json changeConfig(const ApiExampleTarget& target) {
  Json config = target.proxy.toJson();
  for (const char* local : {"isSelected", "open_ports"}) config.erase(local);
  // The list shows the country in capitals; the API's examples write it as the forms send it.
  if (target.proxy.country) config["country"] = target.proxy.country->toLower().toStdString();
  if (!target.proxy.proxy_url || target.proxy.proxy_url->isEmpty()) {
    config["proxy_url"] = target.upstream.toStdString();
  }
  return config;
}

// JSON on one line with a space after each comma and colon, so a narrow column can wrap it
// between tokens; the spaces are JSON's own, so a copied example still parses.
std::string spacedJson(const Json& value) {
  if (!value.is_object() && !value.is_array()) return value.dump();
  std::string text = value.is_object() ? "{" : "[";
  bool first = true;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (!first) text += ", ";
    first = false;
    if (value.is_object()) text += Json(member.key()).dump() + ": ";
    text += spacedJson(*member);
  }
  return text + (value.is_object() ? "}" : "]");
}

// The parameter row's text: the JSON on one line after two spaces.
QString explained(const Json& config) {
  return QStringLiteral("  ") + QString::fromStdString(spacedJson(config));
}

QString encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encoded(const Json& config) { return encoded(QString::fromStdString(config.dump())); }

}  // namespace

ApiGuide buildApiGuide(const QString& baseUrl, const std::optional<ApiExampleTarget>& target) {
  const QString itemNumber =
      Translator::instance().translate(QStringLiteral("Configuration Item Number"));
  const auto configRow = [](const Json& config) {
    return ParamGuideModel{QStringLiteral("config"), QStringLiteral("String"), true,
                           explained(config)};
  };
  const ParamGuideModel indexList{QStringLiteral("index"), QStringLiteral("List"), true,
                                  itemNumber};
  const ParamGuideModel index{QStringLiteral("index"), QStringLiteral("int"), true, itemNumber};
  if (!target) {
    return {{
        {baseUrl + QStringLiteral("/addProxy?config="), {configRow(exampleConfig())}},
        {baseUrl + QStringLiteral("/getProxyList"), {}},
        {baseUrl + QStringLiteral("/deleteProxy?index=[10, 11, 22]"), {indexList}},
        {baseUrl + QStringLiteral("/changeSession?index=10"), {index}},
        {baseUrl + QStringLiteral("/changeProxy?config="), {configRow(exampleConfig())}},
        {baseUrl + QStringLiteral("/extract?index=10"), {index}},
    }};
  }
  const QString number = QString::number(target->proxy.index);
  const Json added = addConfig(*target);
  const Json changed = changeConfig(*target);
  return {{
      {baseUrl + QStringLiteral("/addProxy?config=") + encoded(added), {configRow(added)}},
      {baseUrl + QStringLiteral("/getProxyList"), {}},
      {baseUrl + QStringLiteral("/deleteProxy?index=") + encoded("[" + number + "]"), {indexList}},
      {baseUrl + QStringLiteral("/changeSession?index=") + number, {index}},
      {baseUrl + QStringLiteral("/changeProxy?config=") + encoded(changed), {configRow(changed)}},
      {baseUrl + QStringLiteral("/extract?index=") + number, {index}},
  }};
}

}  // namespace qor::app
