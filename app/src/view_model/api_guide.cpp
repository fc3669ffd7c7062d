/*
 * Builds the reference table for the control API from a base URL: every entry pairs a sample
 * request with the rows that explain its parameters. The add and change entries share one example
 * configuration, and the index rows share one translated explanation.
 */
#include "view_model/api_guide.h"

#include "language/translator.h"

namespace qor::app {
namespace {

// An example proxy for "config": the fields a new proxy takes, in the order the core writes them.
QString exampleConfig() {
  const Json example = {{"name", "snd"},  {"zone", "qor"},       {"country", "us"},
                        {"state", ""},     {"city", ""},          {"asn", ""},
                        {"session", 0},    {"session_time", 5},   {"ip_type", 1},
                        {"multiply", 1}};
  return QStringLiteral("  ") + QString::fromStdString(example.dump());
}

}  // namespace

ApiGuide buildApiGuide(const QString& baseUrl) {
  // Translated once per call, so a guide built before a language change keeps the old text until
  // it is built again.
  const QString itemNumber =
      Translator::instance().translate(QStringLiteral("Configuration Item Number"));
  const ParamGuideModel config{QStringLiteral("config"), QStringLiteral("String"), true,
                               exampleConfig()};
  // Same parameter name as the next row, but deletion takes a bracketed list while the other
  // requests take a single number.
  const ParamGuideModel indexList{QStringLiteral("index"), QStringLiteral("List"), true, itemNumber};
  const ParamGuideModel index{QStringLiteral("index"), QStringLiteral("int"), true, itemNumber};
  // Position decides the tab. The array would also accept fewer entries and leave the last tabs
  // empty without a compile error.
  return {{
      {baseUrl + QStringLiteral("/addProxy?config="), {config}},
      {baseUrl + QStringLiteral("/getProxyList"), {}},
      {baseUrl + QStringLiteral("/deleteProxy?index=[10, 11, 22]"), {indexList}},
      {baseUrl + QStringLiteral("/changeSession?index=10"), {index}},
      {baseUrl + QStringLiteral("/changeProxy?config="), {config}},
      {baseUrl + QStringLiteral("/extract?index=10"), {index}},
  }};
}

}  // namespace qor::app
