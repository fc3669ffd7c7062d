// The control API's reading of its parameters: a request target's query, the `config` JSON of
// /addProxy, /changeProxy and /manualChange, the `index` lists, decimal numbers, and proxy.json's
// text. The whole input is tried as each. Oracles: a value percent-encoded into a query comes back
// out of it unchanged; whatever parses, written back as the core writes it and parsed again, gives
// the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/handlers/params.h"
#include "api/query.h"
#include "config/config_json.h"
#include "fuzz_input.h"
#include "util/json_text.h"

namespace {

using namespace qor;

std::string PercentEncoded(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto octet = static_cast<unsigned char>(c);
    out += '%';
    out += hex[octet >> 4];
    out += hex[octet & 15];
  }
  return out;
}

void CheckQueryValue(std::string_view value) {
  const Api::Query query = Api::Query::FromTarget("/addProxy?a=1&config=" + PercentEncoded(value) + "&b");
  if (!query.Has("config") || query.Get("config") != value) fuzz::Fail();
}

void CheckItemConfig(std::string_view text) {
  const auto item = Api::ParseItemConfig(text);
  if (!item) return;
  const auto again = Api::ParseItemConfig(CompactJson(Proxy::ToJson(*item, /*with_credentials=*/true)));
  if (!again || *again != *item) fuzz::Fail();
}

void CheckConfig(std::string_view text) {
  const auto config = Api::ParseConfig(text);
  if (!config) return;
  const auto again = Api::ParseConfig(CompactJson(Proxy::ToJson(*config, /*with_credentials=*/true)));
  if (!again || *again != *config) fuzz::Fail();
}

// As proxy.json is read at start and written after each change: over the default configuration,
// credentials never written.
void CheckConfigFile(std::string_view text) {
  Proxy::Config config = Proxy::DefaultConfig();
  if (Proxy::DecodeConfigText(text, config)) return;
  for (Proxy::ItemConfig& item : config.contact.Proxies) item.Username = item.Password = "";
  Proxy::Config again = Proxy::DefaultConfig();
  if (Proxy::DecodeConfigText(CompactJson(Proxy::ToJson(config, /*with_credentials=*/false)), again) ||
      again != config) {
    fuzz::Fail();
  }
}

void CheckIntegerList(std::string_view text) {
  const auto list = Api::ParseIntegerList(text);
  if (!list) return;
  const auto again = Api::ParseIntegerList(nlohmann::json(*list).dump());
  if (!again || *again != *list) fuzz::Fail();
}

void CheckDecimal(std::string_view text) {
  const auto number = Api::ParseDecimal(text);
  if (number && Api::ParseDecimal(std::to_string(*number)) != number) fuzz::Fail();
}

void CheckParameters(std::string_view text) {
  CheckItemConfig(text);
  CheckConfig(text);
  CheckIntegerList(text);
  CheckDecimal(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckQueryValue(text);
  CheckParameters(text);
  CheckConfigFile(text);
  // As a request target: the parameters the routes read.
  const Api::Query query = Api::Query::FromTarget(text);
  CheckParameters(query.Get("config"));
  CheckParameters(query.Get("index"));
  return 0;
}
