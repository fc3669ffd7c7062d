// getProxyList and getProxyDetailList: the current configuration without credentials.
#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "config/config_json.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

template <class RetConfig>
void AnswerProxyList(httplib::Response& res, const RetConfig& ret) {
  Proxy::Json data = Proxy::ToJson(ret);
  // Callers have always received null, not [], for an empty list.
  if (ret.Proxies.empty()) data["contact"]["proxies"] = nullptr;
  WriteSuccess(res, data);
}

}  // namespace

void getProxyList(const httplib::Request&, httplib::Response& res) {
  AnswerProxyList(res, Proxy::ToItemRetConfig(server::CoreState::Get().ConfigSnapshot()));
}

void getProxyDetailList(const httplib::Request&, httplib::Response& res) {
  AnswerProxyList(res, Proxy::ToItemDetailRetConfig(server::CoreState::Get().ConfigSnapshot()));
}

}  // namespace qor::Api
