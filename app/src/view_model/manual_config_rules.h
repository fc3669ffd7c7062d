#pragma once
// What the core refuses in an edited proxy list, found before sending so that the message can
// name the proxy and the field instead of the core's bare "config is invalid".

#include <QString>
#include <optional>

#include "model/json_fields.h"

namespace qor::app {

// The first refusal in `proxies` (objects, each with a whole-number `index`), translated and
// naming the proxy by its index; nothing when the core would take the list.
std::optional<QString> proxyListProblem(const Json& proxies);

}  // namespace qor::app
