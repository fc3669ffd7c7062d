/*
 * Turns proxy records into JSON and back, and picks the proxy list out of a larger payload. A
 * single field table serves both directions. The list reader first locates the raw array, then
 * passes its entries one by one through the record reader, which also normalises the country.
 */
#include "model/proxy_model.h"

namespace qor::app {

namespace {

const FieldTable<ProxyModel>& fields() {
  static const FieldTable<ProxyModel> table = {
      field("index", &ProxyModel::index),
      field("name", &ProxyModel::name),
      field("zone", &ProxyModel::zone),
      field("country", &ProxyModel::country),
      field("state", &ProxyModel::state),
      field("city", &ProxyModel::city),
      field("asn", &ProxyModel::asn),
      field("proxy_url", &ProxyModel::proxy_url),
      field("proxy_server_region", &ProxyModel::proxy_server_region),
      field("session_time", &ProxyModel::session_time),
      field("ip_type", &ProxyModel::ip_type),
      field("port", &ProxyModel::port),
      field("multiply", &ProxyModel::multiply),
      field("open_ports", &ProxyModel::open_ports),
      writtenOnly("isSelected", &ProxyModel::isSelected),
  };
  return table;
}

}  // namespace

std::optional<ProxyModel> ProxyModel::fromJson(const Json& json) {
  auto model = readFields(json, fields());
  // Keeps the upper-case rule of the member: "us" is held as "US", while an absent country stays
  // absent.
  if (model && model->country) model->country = model->country->toUpper();
  return model;
}

const Json* ProxyModel::rawListIn(const Json& payload) {
  if (!payload.is_object()) return nullptr;
  const auto contact = payload.find("contact");
  if (contact == payload.end() || !contact->is_object()) return nullptr;
  const auto list = contact->find("proxies");
  // The pointer leads into the payload itself, so it is valid only while the caller keeps that
  // payload alive and unchanged.
  return list != contact->end() && list->is_array() ? &*list : nullptr;
}

std::vector<ProxyModel> ProxyModel::listFromPayload(const Json& payload) {
  std::vector<ProxyModel> proxies;
  const Json* list = rawListIn(payload);
  if (!list) return proxies;
  for (const Json& entry : *list) {
    // An entry that fails to read is skipped, so a position in the result can differ from the
    // position in the raw list.
    if (auto proxy = fromJson(entry)) proxies.push_back(std::move(*proxy));
  }
  return proxies;
}

Json ProxyModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
