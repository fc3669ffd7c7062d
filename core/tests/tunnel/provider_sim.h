#pragma once
// The provider simulator as the upstream of the end-to-end tests: started once per test program
// on free loopback ports; its admin route tells which upstream logins it saw.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "test_process.h"
#include "test_socket.h"

namespace qor::tunnel_test {

class ProviderSim {
 public:
  ProviderSim()
      : child_({BuildProgram("provider-sim"), "--account-port", "0", "--web-port", "0", "--upstream-port", "0"}) {
    const std::string line = child_.ReadLine(std::chrono::seconds(60));
    endpoints_ = nlohmann::json::parse(line, nullptr, false);
  }

  // False (with the reason in a test failure) when the simulator did not start.
  bool ready() const {
    if (!child_.started()) ADD_FAILURE() << "cannot run " << BuildProgram("provider-sim") << " (build it first)";
    return endpoints_.is_object() && endpoints_.contains("upstream");
  }

  // "127.0.0.1:port" of the first upstream port; every port speaks HTTP and SOCKS5.
  std::string UpstreamAddress() const { return endpoints_["upstream"]["http"][0].get<std::string>(); }

  // The upstream logins recorded since the last ClearLogins, oldest first.
  nlohmann::json Logins() { return nlohmann::json::parse(Admin("GET"), nullptr, false)["logins"]; }
  void ClearLogins() { (void)Admin("DELETE"); }

 private:
  // One request to the admin route; the answer's body.
  std::string Admin(const std::string& method) {
    const std::string url = endpoints_["admin"].get<std::string>();  // http://127.0.0.1:port/path
    const std::size_t hostStart = url.find("//") + 2;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::string authority = url.substr(hostStart, pathStart - hostStart);
    TestSocket socket = TestSocket::Connect(std::stoi(authority.substr(authority.rfind(':') + 1)));
    socket.Send(method + " " + url.substr(pathStart) + " HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n");
    const std::string answer = socket.ReadUntilClose();
    const std::size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
  }

  ChildProgram child_;
  nlohmann::json endpoints_;
};

}  // namespace qor::tunnel_test
