#pragma once
// The upstream user name carries the account and the exit-IP wishes:
//   account-zone-Z[-rg-C][-st-S][-city-X][-asn-A][-sn-ID-ts-M]
// Parts appear in this order; values may hold hyphens ("Baden-Württemberg"), so each value runs
// up to the next part's marker.

#include <string>
#include <string_view>

#include "util/error.h"

namespace provsim {

struct Targeting {
  std::string account;
  std::string zone;
  std::string region;  // country code
  std::string state;
  std::string city;
  std::string asn;
  std::string session;      // empty: a new exit IP for every connection
  int session_minutes = 0;  // how long a sticky session keeps its exit IP

  bool Sticky() const { return !session.empty(); }
};

qor::Result<Targeting> ParseDecoratedName(std::string_view name);

}  // namespace provsim
