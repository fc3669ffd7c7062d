#pragma once
// The update check's payload.

#include <optional>

#include "model/json_fields.h"

namespace qor::app {

struct UpdateModel {
  std::optional<QString> desc;      // release notes as HTML
  std::optional<QString> down_url;  // download page, opened in the browser
  std::optional<QString> force_update;
  std::optional<QString> show_version;
  std::optional<qint64> version;
  std::optional<QString> download_path;
  std::optional<QString> exec_type;
  std::optional<QString> website_domain;

  // "true" makes the update mandatory; anything else, or nothing, does not.
  bool isForced() const { return force_update == QStringLiteral("true"); }

  static std::optional<UpdateModel> fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const UpdateModel&, const UpdateModel&) = default;
};

}  // namespace qor::app
