#pragma once
// A proxy record with every field set to something of its own, credentials included.

#include "config/config.h"

namespace qor::Proxy {

inline ItemConfig SampleItem() {
  ItemConfig item;
  item.Index = 3;
  item.Name = "a<b>&c";
  item.Zone = "resi";
  item.Country = "US";
  item.State = "california";
  item.City = "losangeles";
  item.Asn = "7018";
  item.Session = 4;
  item.SessionTime = 30;
  item.IpType = 2;
  item.Port = 12000;
  item.Multiply = 3;
  item.Username = "alice";
  item.Password = "secret";
  item.ProxyUrl = "10.1.1.1:4950";
  item.ProxyServerRegion = "America";
  return item;
}

}  // namespace qor::Proxy
