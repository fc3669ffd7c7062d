#pragma once
// Where the provider's two remote services live. Both are deployment settings read from the
// environment once per call, with compiled defaults that point at the provider simulator on
// loopback (tools/provider-sim, its default ports):
//
//   QOR_ACCOUNT_API_URL  account service: sign-in, sign-out, update check
//                        (default http://127.0.0.1:18080)
//   QOR_WEB_API_URL      web API: country and state lists (default http://127.0.0.1:18081)

#include <QString>

namespace qor::app {

QString accountServiceBaseUrl();
QString webApiBaseUrl();

}  // namespace qor::app
