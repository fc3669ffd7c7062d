// extract: a proxy's local addresses as plain text, one line per port.
#include "api/envelope.h"
#include "api/handlers/current_proxies.h"
#include "api/handlers/handlers.h"
#include "api/handlers/params.h"
#include "api/query.h"

namespace qor::Api {

namespace {

constexpr std::int64_t kNoIndex = -2;

}  // namespace

void extract(const httplib::Request& req, httplib::Response& res) {
  const Query query = Query::FromTarget(req.target);
  const std::optional<std::int64_t> index =
      query.Has("index") ? ParseDecimal(query.Get("index")) : std::optional<std::int64_t>(kNoIndex);
  if (!index || *index == kNoIndex) return WriteFailure(res, "index is required");

  const std::optional<Proxy::ItemConfig> stored = FindProxy(*index);
  if (!stored) return WriteFailure(res, "index not exist");
  // Always the loopback address: the lines are for programs on this machine.
  std::string lines;
  for (std::int64_t port = stored->Port; port < stored->Port + stored->Multiply; ++port) {
    lines += "127.0.0.1:" + std::to_string(port) + "\n";
  }
  res.set_content(lines, "text/plain; charset=utf-8");
}

}  // namespace qor::Api
