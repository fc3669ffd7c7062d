#pragma once
// The simulator's accounts, read once at start from a small JSON file:
//   {"accounts": [{"username": "...", "password": "...", "email": "...", "balance": 10240,
//                  "ip_nums": 10, "level": 1, "total_money": 0, "areas": ""}]}
// The first account is the demo account that the README documents.

#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace provsim {

struct Account {
  std::string username;
  std::string password;
  std::string email;
  long long balance = 0;  // megabytes
  int ip_nums = 0;
  int level = 0;
  double total_money = 0;
  std::string areas;
};

class AccountStore {
 public:
  static qor::Result<AccountStore> Load(const std::string& path);
  static qor::Result<AccountStore> Parse(std::string_view json_text);

  // The account when both name and password match, else nullptr.
  const Account* Verify(std::string_view username, std::string_view password) const;
  const Account* Find(std::string_view username) const;
  // 1-based position, used as the account's id in answers.
  int IdOf(const Account& account) const;
  const Account& Demo() const { return accounts_.front(); }

 private:
  std::vector<Account> accounts_;
};

}  // namespace provsim
