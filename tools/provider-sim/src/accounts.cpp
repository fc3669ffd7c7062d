#include "accounts.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "crypto_text.h"

namespace provsim {
namespace {

qor::Error ReadAccount(const nlohmann::json& entry, Account& account) {
  if (!entry.is_object()) return qor::Error("every account must be an object");
  try {
    account.username = entry.at("username").get<std::string>();
    account.password = entry.at("password").get<std::string>();
    account.email = entry.value("email", account.username + "@example.com");
    account.balance = entry.value("balance", 0LL);
    account.ip_nums = entry.value("ip_nums", 0);
    account.level = entry.value("level", 0);
    account.total_money = entry.value("total_money", 0.0);
    account.areas = entry.value("areas", std::string());
  } catch (const nlohmann::json::exception& e) {
    return qor::Error(std::string("bad account entry: ") + e.what());
  }
  // Basic authorisation splits at the first colon; the upstream finds the account before "-zone-".
  if (account.username.empty() || account.username.find(':') != std::string::npos ||
      account.username.find("-zone-") != std::string::npos) {
    return qor::Error("account user name must be non-empty, without ':' and without \"-zone-\"");
  }
  if (account.password.empty()) return qor::Error("account " + account.username + " has no password");
  return {};
}

}  // namespace

qor::Result<AccountStore> AccountStore::Parse(std::string_view json_text) {
  AccountStore store;
  const auto document = nlohmann::json::parse(json_text, nullptr, false);
  // Malformed JSON ends here too: with exceptions turned off, parse returns a discarded value,
  // which is not an object.
  if (!document.is_object() || !document.contains("accounts") || !document["accounts"].is_array()) {
    return {{}, qor::Error("accounts file must be an object with an \"accounts\" list")};
  }
  for (const auto& entry : document["accounts"]) {
    Account account;
    if (auto err = ReadAccount(entry, account)) return {{}, err};
    if (store.Find(account.username)) {
      return {{}, qor::Error("account " + account.username + " is listed twice")};
    }
    store.accounts_.push_back(std::move(account));
  }
  // Demo() takes the front of the list, so an empty one is refused here.
  if (store.accounts_.empty()) return {{}, qor::Error("accounts file lists no account")};
  return {std::move(store), {}};
}

qor::Result<AccountStore> AccountStore::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, qor::Error("cannot read accounts file " + path)};
  std::ostringstream text;
  text << in.rdbuf();
  auto result = Parse(text.str());
  if (result.err) result.err = qor::Error(path + ": " + result.err.Text());
  return result;
}

const Account* AccountStore::Verify(std::string_view username, std::string_view password) const {
  const Account* account = Find(username);
  if (!account || !EqualInConstantTime(account->password, password)) return nullptr;
  return account;
}

const Account* AccountStore::Find(std::string_view username) const {
  for (const auto& account : accounts_) {
    if (account.username == username) return &account;
  }
  return nullptr;
}

int AccountStore::IdOf(const Account& account) const { return static_cast<int>(&account - accounts_.data()) + 1; }

}  // namespace provsim
