#pragma once
// The front handler of every control-API request: refuses (403) what caller_check.h does not let
// through, then hands over to CORS. Refused client addresses are logged once a minute each.

#include <httplib.h>

#include <memory>
#include <string>

#include "tunnel/interface.h"
#include "tunnel/refusal_log.h"

namespace qor::Api {

class RequestGate {
 public:
  // `secret`: the install's secret, "" when none could be kept (then only the loopback rule holds).
  RequestGate(std::string secret, std::shared_ptr<CommonTcp::Interface> proxy)
      : secret_(std::move(secret)), proxy_(std::move(proxy)) {}

  httplib::Server::HandlerResponse Handle(const httplib::Request& req, httplib::Response& res);
  // Whether the request's client address may use the API at all.
  bool AddressAdmitted(const httplib::Request& req) const;

 private:
  const std::string secret_;
  const std::shared_ptr<CommonTcp::Interface> proxy_;
  CommonTcp::RefusalLog refusals_{"control API"};
};

}  // namespace qor::Api
