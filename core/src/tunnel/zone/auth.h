#pragma once
// The upstream credentials of one client connection: the account and the exit-IP wishes that
// the decorated user name carries, and where the upstream service is.

#include <map>
#include <string>

namespace qor::zone {

struct Auth {
  std::string Account;
  std::string Password;
  std::string Region;  // country code
  std::string State;
  std::string City;
  std::string Asn;  // carrier
  std::string ProxyName;
  std::string ProxyPassword;
  std::string ProxyServiceType;               // "http" or "socks"
  std::string ProxyUrl;                       // upstream host:port
  std::map<std::string, std::string> Params;  // "zone", "session", "sessTime"

  // Fills ProxyName with the decorated name
  //   Account[-zone-Z][-rg-C][-st-S][-city-X][-asn-A][-sn-ID][-ts-M]
  // and ProxyPassword with Password.
  void GenerateParams();
};

}  // namespace qor::zone
