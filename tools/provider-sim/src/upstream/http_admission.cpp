#include "upstream/http_admission.h"

#include "upstream/basic_auth.h"
#include "upstream/http_answer.h"

namespace provsim {

awaitable<std::optional<Admission>> AdmitHttpRequest(BufferedStream& client, UpstreamGate& gate, std::uint16_t port,
                                                     const HttpHead& head, std::string target) {
  UpstreamRequest request{port, "http", head.method, {}, {}, std::move(target)};
  const auto credentials = ParseBasicAuthorization(head.Header("Proxy-Authorization").value_or(""));
  qor::Result<Admission> admission{{}, qor::Error("no credentials")};
  if (credentials) {
    request.username = credentials->username;
    request.password = credentials->password;
    admission = gate.Admit(request);
  } else {
    gate.RecordRefusal(request, admission.err);
  }
  if (admission.err) {
    co_await client.Write(ProxyAuthRequired(admission.err.Text()), DeadlineIn(kMessageTimeout));
    co_return std::nullopt;
  }
  co_return std::move(admission.value);
}

}  // namespace provsim
