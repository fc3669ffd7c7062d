#include "envelope.h"

namespace provsim {

void AnswerEnvelope(httplib::Response& response, int code, const std::string& msg,
                    const nlohmann::ordered_json& ret_data) {
  nlohmann::ordered_json body;
  body["code"] = code;
  body["msg"] = msg;
  body["ret_data"] = ret_data;
  response.status = 200;
  response.set_content(body.dump(), "application/json; charset=utf-8");
}

void AnswerEnvelopeWithJsonText(httplib::Response& response, int code, const std::string& msg,
                                const std::string& ret_data_json) {
  nlohmann::ordered_json head;
  head["code"] = code;
  head["msg"] = msg;
  std::string body = head.dump();
  body.pop_back();  // the closing brace; ret_data follows
  // The text goes in unchecked, so it must be one complete JSON value; an empty string would leave
  // the body malformed.
  body += ",\"ret_data\":" + ret_data_json + "}";
  response.status = 200;
  response.set_content(body, "application/json; charset=utf-8");
}

void AnswerFailure(httplib::Response& response, const std::string& msg) { AnswerEnvelope(response, kCodeFailure, msg); }

}  // namespace provsim
