#pragma once
// The control API's answer: {"code":1|-1,"data":...,"msg":"ok"|failure text}, always status 200.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace qor::Api {

void WriteSuccess(httplib::Response& res, const nlohmann::ordered_json& data);
void WriteFailure(httplib::Response& res, const std::string& msg);

}  // namespace qor::Api
