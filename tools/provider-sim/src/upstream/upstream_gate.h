#pragma once
// Who may use the upstream, and as which exit IP: checks the decorated name and the password
// against the accounts, picks the exit IP and records every attempt in the login log.

#include <cstdint>
#include <string>
#include <string_view>

#include "accounts.h"
#include "upstream/decorated_name.h"
#include "upstream/exit_ip_picker.h"
#include "upstream/login_log.h"

namespace provsim {

struct UpstreamRequest {
  std::uint16_t port = 0;
  std::string protocol;  // "http" or "socks5"
  std::string command;
  std::string username;
  std::string password;
  std::string target;  // host:port
};

struct Admission {
  Targeting targeting;
  std::string exit_ip;
};

class UpstreamGate {
 public:
  UpstreamGate(const AccountStore& accounts, LoginLog& log) : accounts_(accounts), log_(log) {}

  // Checks name and password; records nothing.
  qor::Result<Targeting> Authenticate(std::string_view username, std::string_view password) const;
  // Authenticates, picks the exit IP and records the outcome.
  qor::Result<Admission> Admit(const UpstreamRequest& request);
  // Records a refusal that happened before the request was complete.
  void RecordRefusal(const UpstreamRequest& request, const qor::Error& why);
  // Records a kept connection closed for being idle.
  void RecordIdleClose() { log_.IdleClosed(); }

 private:
  const AccountStore& accounts_;
  LoginLog& log_;
  ExitIpPicker exits_;
};

}  // namespace provsim
