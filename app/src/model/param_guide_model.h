#pragma once
// One row of the tutorial's parameter guide. Written only; every row is a required parameter.

#include "model/json_fields.h"

namespace qor::app {

struct ParamGuideModel {
  QString name;
  QString type;
  bool required = true;
  QString explanation;

  Json toJson() const;
};

}  // namespace qor::app
