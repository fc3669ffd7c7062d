#pragma once
// The control API reference of the manual configuration page: for each of its six tabs, a ready
// URL and the rows of its request parameters.

#include <QString>
#include <array>
#include <vector>

#include "model/param_guide_model.h"

namespace qor::app {

struct ApiGuideEntry {
  QString url;
  std::vector<ParamGuideModel> params;
};

inline constexpr int kApiGuideTabs = 6;
using ApiGuide = std::array<ApiGuideEntry, kApiGuideTabs>;

// The six entries, in tab order (add, list, delete, switch IP, change, extract), with URLs on
// `baseUrl` ("http://host:port"). Explanations are translated now.
ApiGuide buildApiGuide(const QString& baseUrl);

}  // namespace qor::app
