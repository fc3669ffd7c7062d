#include "model/param_guide_model.h"

namespace qor::app {

Json ParamGuideModel::toJson() const {
  Json json = Json::object();
  json["name"] = toJsonValue(name);
  json["type"] = toJsonValue(type);
  json["required"] = toJsonValue(required);
  json["explanation"] = toJsonValue(explanation);
  return json;
}

}  // namespace qor::app
