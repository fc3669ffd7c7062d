#include "web_api.h"

#include "app_headers.h"
#include "envelope.h"

namespace provsim {

void WebApi::Register(httplib::Server& server) {
  server.Post("/get_all_area_all", RequireAppHeaders([this](const auto& req, auto& res) { AllAreas(req, res); }));
}

void WebApi::AllAreas(const httplib::Request& request, httplib::Response& response) const {
  // The App sends the field without a value when it wants the country list.
  const std::string cache_key = request.get_param_value("cache_key");
  if (cache_key.empty()) {
    AnswerEnvelopeWithJsonText(response, kCodeSuccess, "ok", areas_.CountriesJson());
    return;
  }
  const auto states = areas_.StatesJson(cache_key);
  if (!states) {
    AnswerFailure(response, "unknown area: " + cache_key);
    return;
  }
  AnswerEnvelopeWithJsonText(response, kCodeSuccess, "ok", *states);
}

}  // namespace provsim
