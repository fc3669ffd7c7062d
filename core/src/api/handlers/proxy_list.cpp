// getProxyList and getProxyDetailList: the current configuration without credentials.
#include "api/envelope.h"
#include "api/handlers/handlers.h"
#include "config/config_json.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

void AnswerProxyList(httplib::Response& res, Proxy::ItemView view) {
  const Proxy::Config config = server::CoreState::Get().ConfigSnapshot();
  Proxy::Json data = Proxy::ToRetConfigJson(config, view);
  // Callers have always received null, not [], for an empty list.
  if (config.contact.Proxies.empty()) data["contact"]["proxies"] = nullptr;
  WriteSuccess(res, data);
}

}  // namespace

void getProxyList(const httplib::Request&, httplib::Response& res) {
  AnswerProxyList(res, Proxy::ItemView::ItemConfig4Get);
}

void getProxyDetailList(const httplib::Request&, httplib::Response& res) {
  AnswerProxyList(res, Proxy::ItemView::ItemDetailListConfig4Get);
}

}  // namespace qor::Api
