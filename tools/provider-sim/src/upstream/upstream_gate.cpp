#include "upstream/upstream_gate.h"

namespace provsim {
namespace {

UpstreamLogin LogEntry(const UpstreamRequest& request, std::string exit_ip, std::string result) {
  return {request.port,   request.protocol,   request.command,  request.username,
          request.target, std::move(exit_ip), std::move(result)};
}

}  // namespace

qor::Result<Targeting> UpstreamGate::Authenticate(std::string_view username, std::string_view password) const {
  auto parsed = ParseDecoratedName(username);
  if (parsed.err) return {{}, qor::Error("malformed user name: " + parsed.err.Text())};
  // The name has to be parsed first, because the password is checked against the bare account
  // inside it.
  if (!accounts_.Verify(parsed.value.account, password)) return {{}, qor::Error("wrong credentials")};
  return parsed;
}

qor::Result<Admission> UpstreamGate::Admit(const UpstreamRequest& request) {
  auto targeting = Authenticate(request.username, request.password);
  if (targeting.err) {
    RecordRefusal(request, targeting.err);
    return {{}, targeting.err};
  }
  Admission admission{std::move(targeting.value), {}};
  admission.exit_ip = exits_.Pick(admission.targeting, ExitIpPicker::Clock::now());
  log_.Add(LogEntry(request, admission.exit_ip, "ok"));
  return {std::move(admission), {}};
}

void UpstreamGate::RecordRefusal(const UpstreamRequest& request, const qor::Error& why) {
  // The exit IP stays empty here, and the error text takes the place of "ok".
  log_.Add(LogEntry(request, {}, why.Text()));
}

}  // namespace provsim
