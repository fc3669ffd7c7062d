/*
 * Supplies the starting configuration and copies stored proxies into the reduced views. The detail
 * view builds on the list view, and one template applies either conversion to a whole
 * configuration.
 */
#include "config/config.h"

namespace qor::Proxy {

Config DefaultConfig() {
  Config config;
  config.ProxyUrl = "127.0.0.1:4950";
  config.ProxyServiceType = "http";
  config.ProxyName = "TcpProxy";
  return config;
}

ItemConfig4Get ToItemConfig4Get(const ItemConfig& item) {
  // Filled by position, so the order must follow the fields of ItemConfig4Get; swapping two of the
  // same type would still compile. Username, password, session counter and open ports stay out.
  return {item.Index, item.Name, item.Zone,        item.Country, item.State, item.City,
          item.Asn,   item.SessionTime, item.IpType, item.Port,    item.Multiply};
}

ItemDetailListConfig4Get ToItemDetailListConfig4Get(const ItemConfig& item) {
  ItemDetailListConfig4Get view;
  // Assigns only the base part, so a field added to the list view reaches the detail view too.
  static_cast<ItemConfig4Get&>(view) = ToItemConfig4Get(item);
  view.ProxyUrl = item.ProxyUrl;
  view.ProxyServerRegion = item.ProxyServerRegion;
  return view;
}

namespace {

template <class View, class ToView>
RetConfig<View> ToRetConfig(const Config& config, ToView to_view) {
  // The proxies start empty and are filled below in stored order; AllowedClients is not carried
  // over.
  RetConfig<View> ret{config.ProxyUrl, config.ProxyServiceType, config.ProxyName, {}};
  ret.Proxies.reserve(config.contact.Proxies.size());
  for (const ItemConfig& item : config.contact.Proxies) ret.Proxies.push_back(to_view(item));
  return ret;
}

}  // namespace

ItemRetConfig ToItemRetConfig(const Config& config) {
  return ToRetConfig<ItemConfig4Get>(config, ToItemConfig4Get);
}

ItemDetailRetConfig ToItemDetailRetConfig(const Config& config) {
  return ToRetConfig<ItemDetailListConfig4Get>(config, ToItemDetailListConfig4Get);
}

}  // namespace qor::Proxy
