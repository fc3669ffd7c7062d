#pragma once
// The core's /getProxyDetailList answer for a few rotating US proxies of one port each, as tests
// on canned answers serve it.

#include <string>
#include <vector>

#include "model/json_fields.h"

namespace qor::test {

struct CannedProxy {
  int index;
  std::string name;
  int port;
};

inline qor::app::Json cannedProxyListAnswer(const std::vector<CannedProxy>& listed) {
  qor::app::Json proxies = qor::app::Json::array();
  for (const CannedProxy& proxy : listed) {
    proxies.push_back({{"index", proxy.index},
                       {"name", proxy.name},
                       {"zone", "residential"},
                       {"country", "US"},
                       {"state", ""},
                       {"city", ""},
                       {"asn", ""},
                       {"session_time", 0},
                       {"ip_type", 0},
                       {"port", proxy.port},
                       {"multiply", 1}});
  }
  return qor::app::Json{
      {"code", 1}, {"msg", "ok"}, {"data", {{"contact", {{"proxies", proxies}}}}}};
}

}  // namespace qor::test
