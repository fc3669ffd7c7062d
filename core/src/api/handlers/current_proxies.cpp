/*
 * Looks up and edits the proxy list held in the shared CoreState. Each lookup and the edit that
 * depends on it happen inside one WithConfig callback, so no iterator into the list outlives it.
 * StoreProxy and RemoveProxy change only the state in memory; SaveCurrentConfig has to follow for
 * the file to match.
 */
#include "api/handlers/current_proxies.h"

#include <algorithm>

#include "config/config_store.h"
#include "config/core_state.h"

namespace qor::Api {

namespace {

using Proxies = std::vector<Proxy::ItemConfig>;

Proxies::iterator FindIn(Proxies& proxies, std::int64_t index) {
  return std::find_if(proxies.begin(), proxies.end(),
                      [index](const Proxy::ItemConfig& item) { return item.Index == index; });
}

}  // namespace

// Stored indexes 1, 2 and 5 give 6, so gaps are not filled. Nothing is reserved: a second call
// before the new proxy is stored returns the same number.
std::int64_t FindMaxIndex() {
  return server::CoreState::Get().WithConfig([](const Proxy::Config& config) {
    std::int64_t largest = 0;
    for (const Proxy::ItemConfig& item : config.contact.Proxies) largest = std::max(largest, item.Index);
    return largest + 1;
  });
}

// Returns a copy, so a caller can keep it as the old value and store it back if a later step
// fails, as changeProxy does.
std::optional<Proxy::ItemConfig> FindProxy(std::int64_t index) {
  return server::CoreState::Get().WithConfig([index](Proxy::Config& config) -> std::optional<Proxy::ItemConfig> {
    const auto it = FindIn(config.contact.Proxies, index);
    if (it == config.contact.Proxies.end()) return std::nullopt;
    return *it;
  });
}

void StoreProxy(const Proxy::ItemConfig& item) {
  server::CoreState::Get().WithConfig([&item](Proxy::Config& config) {
    const auto it = FindIn(config.contact.Proxies, item.Index);
    if (it == config.contact.Proxies.end()) {
      // Only a new index goes to the end; a replaced proxy keeps its place in the list.
      config.contact.Proxies.push_back(item);
    } else {
      *it = item;
    }
  });
}

bool RemoveProxy(std::int64_t index) {
  return server::CoreState::Get().WithConfig([index](Proxy::Config& config) {
    const auto it = FindIn(config.contact.Proxies, index);
    if (it == config.contact.Proxies.end()) return false;
    config.contact.Proxies.erase(it);
    return true;
  });
}

Error SaveCurrentConfig() { return Proxy::SaveConfigList(server::CoreState::Get().ConfigSnapshot()); }

// Overwrites any credentials the item arrived with, so it must run before the item is stored.
void StampAccount(Proxy::ItemConfig& item) {
  const server::Account account = server::CoreState::Get().GetAccount();
  item.Username = account.name;
  item.Password = account.password;
}

}  // namespace qor::Api
