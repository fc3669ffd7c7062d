#include "upstream/echo_host.h"

#include "upstream/http_answer.h"
#include "upstream/http_body.h"

namespace provsim {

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
  // Stays 0 for a name without a session, just as the wishes left out of the name appear as empty
  // strings.
  report["session_time"] = t.session_minutes;
  return report;
}

awaitable<bool> AnswerEcho(BufferedStream& client, const Admission& admission, const HttpHead& request) {
  const auto framing = RequestBodyFraming(request);
  if (framing.err) {
    co_await client.Write(HttpRefusal(400, "Bad Request", framing.err.Text()), DeadlineIn(kMessageTimeout));
    co_return false;
  }
  // The body is read only to find where the next request starts.
  if ((co_await ReadBody(client, framing.value, DeadlineIn(kMessageTimeout))).err) co_return false;
  const bool keep_alive = request.KeepsAlive();
  const std::string answer = HttpAnswer(200, "OK", "application/json", EchoReport(admission).dump() + "\n", keep_alive);
  co_return !(co_await client.Write(answer, DeadlineIn(kMessageTimeout))) && keep_alive;
}

awaitable<void> ServeEcho(BufferedStream& client, const Admission& admission) {
  for (;;) {
    // The deadline is renewed for each request, so a tunnel that stays idle for 20 seconds ends
    // here.
    auto head = co_await client.ReadHead(kMaxHttpHead, DeadlineIn(kMessageTimeout));
    if (head.err) co_return;  // the client is done
    auto request = ParseHttpHead(head.value);
    if (request.err) {
      co_await client.Write(HttpRefusal(400, "Bad Request", request.err.Text()), DeadlineIn(kMessageTimeout));
      co_return;
    }
    if (!co_await AnswerEcho(client, admission, request.value)) co_return;
  }
}

}  // namespace provsim
