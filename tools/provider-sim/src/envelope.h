#pragma once
// The answer envelope of the account service and the web API: `code` (1 success, -1 failure,
// and the update check's own 2), `msg` and the payload under `ret_data`. Always HTTP 200, as the
// App reads the envelope whatever the status.

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace provsim {

inline constexpr int kCodeSuccess = 1;
inline constexpr int kCodeFailure = -1;

void AnswerEnvelope(httplib::Response& response, int code, const std::string& msg,
                    const nlohmann::ordered_json& ret_data = nullptr);
// Same, with a payload that is already JSON text (served from a file without parsing it).
void AnswerEnvelopeWithJsonText(httplib::Response& response, int code, const std::string& msg,
                                const std::string& ret_data_json);
void AnswerFailure(httplib::Response& response, const std::string& msg);

}  // namespace provsim
