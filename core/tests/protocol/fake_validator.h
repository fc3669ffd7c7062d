/*
 * Replaces the real user check in tests: both checks return a verdict fixed at construction,
 * whatever they are asked, and each call appends its arguments as owned strings to a public list,
 * so a test can assert afterwards what was asked and in which order.
 */
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/inteface/user_auth.h"

namespace qor::testing {

// Answers as configured and remembers what it was asked.
class FakeValidator : public inteface::BasicAuthInterface {
 public:
  FakeValidator(bool admitIp, bool admitUserPass) : admitIp_(admitIp), admitUserPass_(admitUserPass) {}

  bool ValidationUserByIp(std::string_view ip) override {
    ips.emplace_back(ip);
    return admitIp_;
  }
  bool ValidationUserFlowByUserPass(std::string_view user, std::string_view password) override {
    credentials.emplace_back(user, password);
    return admitUserPass_;
  }

  std::vector<std::string> ips;
  std::vector<std::pair<std::string, std::string>> credentials;

 private:
  bool admitIp_;
  bool admitUserPass_;
};

}  // namespace qor::testing
