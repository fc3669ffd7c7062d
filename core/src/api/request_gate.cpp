/*
 * Decides on a request before it reaches a route. Handle first asks the proxy about the client's
 * address, then gathers the facts about the caller for MayServe, and passes what is left to CORS,
 * whose result it returns.
 */
#include "api/request_gate.h"

#include "api/caller_check.h"
#include "api/cors.h"
#include "api/query.h"
#include "secret/api_secret.h"
#include "util/net/ip.h"
#include "util/net/own_address.h"

namespace qor::Api {

namespace {

// An address text that does not parse counts as another machine.
bool OnThisMachine(const std::string& remote) {
  const auto address = net::ParseIP(remote);
  return address && net::IsThisMachine(*address);
}

httplib::Server::HandlerResponse Refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("403 forbidden", "text/plain; charset=utf-8");
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

bool RequestGate::AddressAdmitted(const httplib::Request& req) const { return proxy_->AdmitsClient(req.remote_addr); }

httplib::Server::HandlerResponse RequestGate::Handle(const httplib::Request& req, httplib::Response& res) {
  Caller caller;
  caller.addressAdmitted = AddressAdmitted(req);
  if (!caller.addressAdmitted) {
    refusals_.Refused(req.remote_addr);
    return Refuse(res);
  }
  caller.onThisMachine = OnThisMachine(req.remote_addr);
  caller.hasSecret = SecretMatches(Query::FromTarget(req.target).Get(secret::kApiSecretQueryKey), secret_) ||
                     SecretMatches(BearerCredentials(req.get_header_value("Authorization")), secret_);
  // Recorded apart from the value, since a missing Host and an empty one both read as "".
  caller.hasHost = req.has_header("Host");
  caller.host = req.get_header_value("Host");
  caller.origin = req.get_header_value("Origin");
  caller.secFetchSite = req.get_header_value("Sec-Fetch-Site");
  // A refusal here is not counted in refusals_; the server's logger writes its line.
  if (!MayServe(caller)) return Refuse(res);
  return Middlewares::Cors(req, res);
}

}  // namespace qor::Api
