/*
 * Builds the table that ties each control-API path to its handler.
 */
#include "api/routes.h"

#include "api/handlers/handlers.h"

namespace qor::Api {

// StartHttpServer registers these for GET, the changing ones included. A handler that is not
// listed here cannot be reached through this table.
std::vector<Route> LocalRoutes() {
  return {
      {"/getProxyList", getProxyList},   {"/getProxyDetailList", getProxyDetailList},
      {"/changeSession", changeSession}, {"/getPortList", getPortList},
      {"/addProxy", addProxy},           {"/deleteProxy", deleteProxy},
      {"/changeProxy", changeProxy},     {"/extract", extract},
      {"/manualChange", manualChange},   {"/getLanAccess", getLanAccess},
      {"/setLanAccess", setLanAccess},   {"/getProxyStats", getProxyStats},
      {"/checkProxy", checkProxy},       {"/getRequestLog", getRequestLog},
      {"/setRequestLog", setRequestLog},
  };
}

}  // namespace qor::Api
