/*
 * Wraps a handler's result in the one JSON shape the API answers with; success and failure differ
 * only in what they pass to WriteEnvelope.
 */
#include "api/envelope.h"

#include "util/json_text.h"

namespace qor::Api {

namespace {

void WriteEnvelope(httplib::Response& res, int code, const nlohmann::ordered_json& data, const std::string& msg) {
  // ordered_json keeps insertion order, so the text reads code, data, msg.
  nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
  envelope["code"] = code;
  envelope["data"] = data;
  envelope["msg"] = msg;
  res.status = 200;
  res.set_content(CompactJson(envelope), "application/json; charset=utf-8");
}

}  // namespace

void WriteSuccess(httplib::Response& res, const nlohmann::ordered_json& data) { WriteEnvelope(res, 1, data, "ok"); }

// A failure still carries data, as an empty object rather than null.
void WriteFailure(httplib::Response& res, const std::string& msg) {
  WriteEnvelope(res, -1, nlohmann::ordered_json::object(), msg);
}

}  // namespace qor::Api
