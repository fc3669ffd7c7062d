#include "view_model/manual_config.h"

#include <algorithm>

#include "language/translator.h"
#include "view_model/manual_config_rules.h"

namespace qor::app {
namespace {

constexpr int kIndentSpaces = 5;
// The order matters: restoreHiddenFields pairs these keys by position with its own list of values.
constexpr const char* kHiddenKeys[] = {"proxy_url", "proxy_server_region"};

QString tr(const char* key) { return Translator::instance().translate(QString::fromLatin1(key)); }

// Line and column (both from 1, the column in characters) of the octet at `offset` of `utf8`.
std::pair<int, int> lineAndColumn(const std::string& utf8, std::size_t offset) {
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < std::min(offset, utf8.size()); ++i) {
    const auto octet = static_cast<unsigned char>(utf8[i]);
    if (octet == '\n') {
      ++line;
      column = 1;
    } else if ((octet & 0xC0) != 0x80) {  // continuation octets are not characters
      ++column;
    }
  }
  return {line, column};
}

ManualConfigProblem notJson(const std::string& utf8, const Json::parse_error& error) {
  // `byte` counts from 1 and points at the octet the parser stopped on.
  const auto [line, column] = lineAndColumn(utf8, error.byte > 0 ? error.byte - 1 : 0);
  return {tr("The configuration is not valid JSON: line %1, column %2").arg(line).arg(column)};
}

ManualConfigProblem wrongShape() {
  return {tr("The configuration must be an object whose \"proxies\" is a list of objects")};
}

// Returns a pointer into `proxies`, valid while that vector is unchanged, or null. An index
// written as a string or a fraction, such as "3" or 3.0, matches nothing.
const ProxyModel* loadedProxyWithIndex(const Json& element,
                                       const std::vector<ProxyModel>& proxies) {
  const auto index = element.find("index");
  if (index == element.end() || !index->is_number_integer()) return nullptr;
  const auto found = std::find_if(proxies.begin(), proxies.end(), [&](const ProxyModel& proxy) {
    return proxy.index == index->get<long long>();
  });
  return found == proxies.end() ? nullptr : &*found;
}

ManualConfigProblem unknownIndex(const Json& element) {
  const auto index = element.find("index");
  // A missing index shows as "-"; any other value is shown as JSON, so a string keeps its quotes.
  const QString shown =
      index == element.end() ? QStringLiteral("-") : QString::fromStdString(index->dump());
  return {tr("No loaded proxy has the index %1: reload the configuration").arg(shown)};
}

// The loaded state wins over the text: a hidden key the user typed in is overwritten, or erased if
// the loaded proxy has no such value.
void restoreHiddenFields(Json& element, const ProxyModel& loaded) {
  const std::optional<QString>* values[] = {&loaded.proxy_url, &loaded.proxy_server_region};
  for (std::size_t i = 0; i < std::size(kHiddenKeys); ++i) {
    if (*values[i]) {
      element[kHiddenKeys[i]] = values[i]->value().toStdString();
    } else {
      element.erase(kHiddenKeys[i]);
    }
  }
}

}  // namespace

QString editableConfigText(const Json& payload) {
  const Json* loaded = ProxyModel::rawListIn(payload);
  Json proxies = loaded ? *loaded : Json::array();
  for (Json& element : proxies) {
    // Erasing by key throws on a JSON value that is not an object, so such elements are left as
    // they are.
    if (!element.is_object()) continue;
    for (const char* key : kHiddenKeys) element.erase(key);
  }
  const Json editable = {{"proxies", std::move(proxies)}};
  return QString::fromStdString(editable.dump(kIndentSpaces));
}

std::variant<Json, ManualConfigProblem> manualChangeConfig(const QString& text, const Json& loaded,
                                                           const std::vector<ProxyModel>& proxies) {
  const std::string utf8 = text.toStdString();
  Json edited;
  try {
    edited = Json::parse(utf8);
  } catch (const Json::parse_error& error) {
    return notJson(utf8, error);
  }
  const auto list = edited.is_object() ? edited.find("proxies") : edited.end();
  if (!edited.is_object() || list == edited.end() || !list->is_array()) return wrongShape();
  if (!std::all_of(list->begin(), list->end(), [](const Json& e) { return e.is_object(); })) {
    return wrongShape();
  }

  for (Json& element : *list) {
    const ProxyModel* source = loadedProxyWithIndex(element, proxies);
    if (!source) return unknownIndex(element);
    restoreHiddenFields(element, *source);
  }
  if (auto problem = proxyListProblem(*list)) return ManualConfigProblem{*problem};
  Json config = loaded.is_object() ? loaded : Json::object();
  config["contact"] = Json{{"proxies", std::move(*list)}};
  return config;
}

}  // namespace qor::app
