#pragma once
// The control API reference of the manual configuration page: for each of its six tabs, a ready
// URL and the rows of its request parameters.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "model/param_guide_model.h"
#include "model/proxy_model.h"

namespace qor::app {

struct ApiGuideEntry {
  QString url;
  std::vector<ParamGuideModel> params;
};

inline constexpr int kApiGuideTabs = 6;
using ApiGuide = std::array<ApiGuideEntry, kApiGuideTabs>;

// What the examples can act on once the user has a proxy: that proxy, and the account's upstream
// ("host:port") for a new one.
struct ApiExampleTarget {
  ProxyModel proxy;
  QString upstream;

  friend bool operator==(const ApiExampleTarget&, const ApiExampleTarget&) = default;
};

// The six entries, in tab order (add, list, delete, switch IP, change, extract), with URLs on
// `baseUrl` ("http://host:port"). Without a target the URLs are the generic examples; with one,
// each URL works as it stands: the add and change examples carry a whole proxy with its upstream,
// the others the target's index, every query value URL-encoded. Explanations are translated now.
ApiGuide buildApiGuide(const QString& baseUrl,
                       const std::optional<ApiExampleTarget>& target = std::nullopt);

}  // namespace qor::app
