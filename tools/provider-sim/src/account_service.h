#pragma once
// The provider's account service: sign-in, sign-out and the update check.

#include <chrono>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "accounts.h"
#include "session_store.h"
#include "update_offer.h"

namespace provsim {

// Upstream addresses ("host:port") handed out as the four proxy server regions.
struct ContinentAddresses {
  std::string common;
  std::string us;
  std::string sg;
  std::string de;
};

struct AccountServiceSettings {
  std::string payload_key;
  ContinentAddresses continents;
  UpdateOffer update;
  std::string base_url;  // this service's own "http://host:port", for the links it hands out
};

class AccountService {
 public:
  AccountService(const AccountStore& accounts, AccountServiceSettings settings);

  // Adds the routes to `server`; `this` must outlive it.
  void Register(httplib::Server& server);

  // The sign-in payload of `account` (exposed for tests).
  nlohmann::ordered_json LoginPayload(const Account& account, const std::string& session_id,
                                      const std::string& client_ip) const;

 private:
  void Login(const httplib::Request& request, httplib::Response& response);
  void Logout(const httplib::Request& request, httplib::Response& response);
  void CheckUpdate(const httplib::Request& request, httplib::Response& response) const;
  void ServeLinkPage(const httplib::Request& request, httplib::Response& response) const;

  const AccountStore& accounts_;
  AccountServiceSettings settings_;
  SessionStore sessions_;
  std::chrono::system_clock::time_point created_ = std::chrono::system_clock::now();
};

}  // namespace provsim
