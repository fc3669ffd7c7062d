#include "upstream/echo_host.h"

#include <charconv>

#include "upstream/http_answer.h"

namespace provsim {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 1024 * 1024;

// Reads and drops the request's body. False when the connection cannot carry another request.
awaitable<bool> SkipBody(BufferedStream& client, const HttpHead& request) {
  if (request.Header("Transfer-Encoding")) co_return false;
  const std::string length_text = request.Header("Content-Length").value_or("0");
  std::size_t length = 0;
  const auto [end, ec] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
  if (ec != std::errc() || end != length_text.data() + length_text.size() || length > kMaxBody) co_return false;
  auto body = co_await client.ReadExactly(length, DeadlineIn(kMessageTimeout));
  co_return !body.err;
}

}  // namespace

bool IsEchoHost(const TargetAddress& target) { return EqualsIgnoringCase(target.host, kEchoHostName); }

bool IsEchoPort(std::uint16_t port) { return port == 80 || port == 443; }

nlohmann::ordered_json EchoReport(const Admission& admission) {
  const Targeting& t = admission.targeting;
  nlohmann::ordered_json report;
  report["ip"] = admission.exit_ip;
  report["account"] = t.account;
  report["zone"] = t.zone;
  report["country"] = t.region;
  report["state"] = t.state;
  report["city"] = t.city;
  report["asn"] = t.asn;
  report["session"] = t.session;
  report["session_time"] = t.session_minutes;
  return report;
}

awaitable<void> ServeEcho(BufferedStream& client, const Admission& admission, std::optional<HttpHead> first_request) {
  const std::string body = EchoReport(admission).dump() + "\n";
  std::optional<HttpHead> request = std::move(first_request);
  for (;;) {
    if (!request) {
      auto head = co_await client.ReadHead(kMaxHead, DeadlineIn(kMessageTimeout));
      if (head.err) co_return;  // the client is done
      auto parsed = ParseHttpHead(head.value);
      if (parsed.err) {
        co_await client.Write(HttpRefusal(400, "Bad Request", parsed.err.Text()), DeadlineIn(kMessageTimeout));
        co_return;
      }
      request = std::move(parsed.value);
    }
    const bool keep_alive = request->KeepsAlive() && co_await SkipBody(client, *request);
    const std::string answer = HttpAnswer(200, "OK", "application/json", body, keep_alive);
    if (co_await client.Write(answer, DeadlineIn(kMessageTimeout)) || !keep_alive) co_return;
    request.reset();
  }
}

}  // namespace provsim
