#pragma once
// The provider's web API: the country list and, per country, its states and cities.

#include <httplib.h>

#include "area_catalog.h"

namespace provsim {

class WebApi {
 public:
  explicit WebApi(const AreaCatalog& areas) : areas_(areas) {}

  // Adds the routes to `server`; `this` must outlive it.
  void Register(httplib::Server& server);

 private:
  void AllAreas(const httplib::Request& request, httplib::Response& response) const;

  const AreaCatalog& areas_;
};

}  // namespace provsim
