#pragma once
// All three provider services together, started from the options and stopped as one.

#include <memory>

#include <nlohmann/json.hpp>

#include "account_service.h"
#include "accounts.h"
#include "area_catalog.h"
#include "http_service.h"
#include "options.h"
#include "upstream/login_log.h"
#include "upstream/upstream_gate.h"
#include "upstream/upstream_server.h"
#include "web_api.h"

namespace provsim {

class Simulator {
 public:
  // Loads the accounts and area data, binds every port and starts serving.
  static qor::Result<std::unique_ptr<Simulator>> Start(const Options& options);
  ~Simulator();

  // What the start line prints: base URLs, upstream addresses, admin route, demo account.
  nlohmann::ordered_json Endpoints() const;
  void Stop();

 private:
  Simulator(const Options& options, AccountStore accounts, AreaCatalog areas);
  qor::Error BindAndServe();

  Options options_;
  AccountStore accounts_;
  AreaCatalog areas_;
  LoginLog logins_;
  UpstreamGate gate_;
  UpstreamServer upstream_;
  std::unique_ptr<AccountService> account_service_;
  std::unique_ptr<WebApi> web_api_;
  // Declared last so that they stop before the services their routes call are gone.
  HttpService account_http_;
  HttpService web_http_;
};

}  // namespace provsim
