/*
 * Builds the upstream user name by appending the account's wishes in a fixed order, so "acc" with
 * zone "z" and Region "US" becomes "acc-zone-z-rg-US".
 */
#include "tunnel/zone/auth.h"

namespace qor::zone {

namespace {

void AppendParam(std::string& name, const std::map<std::string, std::string>& params, const char* key,
                 const char* marker) {
  // A key present with an empty value still adds its marker, unlike an empty field.
  if (const auto it = params.find(key); it != params.end()) name += marker + it->second;
}

void AppendField(std::string& name, const std::string& value, const char* marker) {
  if (!value.empty()) name += marker + value;
}

}  // namespace

void Auth::GenerateParams() {
  std::string name = Account;
  AppendParam(name, Params, "zone", "-zone-");
  AppendField(name, Region, "-rg-");
  AppendField(name, State, "-st-");
  AppendField(name, City, "-city-");
  AppendField(name, Asn, "-asn-");
  AppendParam(name, Params, "session", "-sn-");
  AppendParam(name, Params, "sessTime", "-ts-");
  ProxyName = std::move(name);
  ProxyPassword = Password;
}

}  // namespace qor::zone
