/*
 * Reads and writes the account's upstream settings as JSON. Both directions use the same table, so
 * a member added to the struct travels only once it has an entry there.
 */
#include "model/proxy_domain_model.h"

namespace qor::app {

namespace {

const FieldTable<ProxyDomainModel>& fields() {
  // The names are those of the JSON object and happen to equal the member names; the pairing here
  // decides which value lands where.
  static const FieldTable<ProxyDomainModel> table = {
      field("id", &ProxyDomainModel::id),
      field("uid", &ProxyDomainModel::uid),
      field("username", &ProxyDomainModel::username),
      field("status", &ProxyDomainModel::status),
      field("expire_time", &ProxyDomainModel::expire_time),
      field("create_time", &ProxyDomainModel::create_time),
      field("common_continent", &ProxyDomainModel::common_continent),
      field("us_continent", &ProxyDomainModel::us_continent),
      field("sg_continent", &ProxyDomainModel::sg_continent),
      field("de_continent", &ProxyDomainModel::de_continent),
      field("type", &ProxyDomainModel::type),
  };
  return table;
}

}  // namespace

std::optional<ProxyDomainModel> ProxyDomainModel::fromJson(const Json& json) {
  return readFields(json, fields());
}

Json ProxyDomainModel::toJson() const { return writeFields(*this, fields()); }

}  // namespace qor::app
