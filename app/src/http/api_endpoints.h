#pragma once
// Where the provider's two remote services live. Both are deployment settings read from the
// environment once per call, with compiled defaults (the provider's own addresses, configure-time
// settings of the same names with _DEFAULT). The demo and the tests point them at the simulator:
//
//   QOR_ACCOUNT_API_URL  account service: sign-in, sign-out, update check
//   QOR_WEB_API_URL      web API: country and state lists

#include <QString>

namespace qor::app {

QString accountServiceBaseUrl();
QString webApiBaseUrl();

}  // namespace qor::app
