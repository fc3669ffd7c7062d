#pragma once
// The manual configuration editor's text: the proxy list as the user edits it, and the request
// made from an edited text. The editor hides the two fields the user may not change (the upstream
// address and its region); saving puts back the values of the last load.

#include <QString>
#include <variant>
#include <vector>

#include "model/json_fields.h"
#include "model/proxy_model.h"

namespace qor::app {

// Why an edited text cannot be sent, in the user's words (translated).
struct ManualConfigProblem {
  QString message;
};

// {"proxies": [...]} from a /getProxyDetailList payload, without the hidden fields, indented by
// five spaces per level. A payload without a list gives an empty one.
QString editableConfigText(const Json& payload);

// The /manualChange config for `text`: `loaded` (the payload of the last load) with its
// `contact` replaced by the edited proxies, each given back the hidden fields of the loaded proxy
// with the same index. A text that is not JSON of that shape, names an index that `proxies`
// (the last load's) does not hold, or holds a value the core refuses, gives the problem instead.
std::variant<Json, ManualConfigProblem> manualChangeConfig(const QString& text, const Json& loaded,
                                                           const std::vector<ProxyModel>& proxies);

}  // namespace qor::app
