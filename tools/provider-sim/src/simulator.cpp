#include "simulator.h"

#include "admin_routes.h"
#include "upstream/echo_host.h"

namespace provsim {

qor::Result<std::unique_ptr<Simulator>> Simulator::Start(const Options& options) {
  auto accounts = AccountStore::Load(options.accounts_file.string());
  if (accounts.err) return {nullptr, accounts.err};
  auto areas = AreaCatalog::Open(options.areas_dir);
  if (areas.err) return {nullptr, areas.err};
  std::unique_ptr<Simulator> simulator(new Simulator(options, std::move(accounts.value), std::move(areas.value)));
  // On failure the local pointer destroys the simulator, so Stop also runs on services that were
  // never started.
  if (auto err = simulator->BindAndServe()) return {nullptr, err};
  return {std::move(simulator), {}};
}

Simulator::Simulator(const Options& options, AccountStore accounts, AreaCatalog areas)
    : options_(options),
      accounts_(std::move(accounts)),
      areas_(std::move(areas)),
      gate_(accounts_, logins_),
      upstream_(UpstreamContext{gate_, options.allow_any_target, options.idle_close}) {}

Simulator::~Simulator() { Stop(); }

qor::Error Simulator::BindAndServe() {
  if (auto err = upstream_.Bind(options_.host, options_.UpstreamPorts())) return err;
  if (auto err = account_http_.Bind(options_.host, options_.account_port)) return err;
  if (auto err = web_http_.Bind(options_.host, options_.web_port)) return err;

  // Addresses are read after binding and copied into the settings, so the account service is
  // created here and not in the constructor.
  const auto upstreams = upstream_.Addresses();
  AccountServiceSettings settings{options_.payload_key,
                                  {upstreams.at(0), upstreams.at(1), upstreams.at(2), upstreams.at(3)},
                                  options_.update,
                                  account_http_.BaseUrl()};
  account_service_ = std::make_unique<AccountService>(accounts_, std::move(settings));
  web_api_ = std::make_unique<WebApi>(areas_);
  account_service_->Register(account_http_.Server());
  RegisterAdminRoutes(account_http_.Server(), logins_);
  web_api_->Register(web_http_.Server());

  // Serving begins once the routes are in place, so no request meets a half-registered server.
  upstream_.Start();
  account_http_.Start();
  web_http_.Start();
  return {};
}

void Simulator::Stop() {
  web_http_.Stop();
  account_http_.Stop();
  upstream_.Stop();
}

nlohmann::ordered_json Simulator::Endpoints() const {
  const auto upstreams = upstream_.Addresses();
  nlohmann::ordered_json endpoints;
  endpoints["account_service"] = account_http_.BaseUrl();
  endpoints["web_api"] = web_http_.BaseUrl();
  endpoints["upstream"] = {{"http", upstreams}, {"socks5", upstreams}};
  endpoints["continents"] = {
      {"common", upstreams.at(0)}, {"us", upstreams.at(1)}, {"sg", upstreams.at(2)}, {"de", upstreams.at(3)}};
  endpoints["admin"] = account_http_.BaseUrl() + kAdminLoginsPath;
  endpoints["echo_host"] = kEchoHostName;
  endpoints["demo_account"] = accounts_.Demo().username;
  return endpoints;
}

}  // namespace provsim
