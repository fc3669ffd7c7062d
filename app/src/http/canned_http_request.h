#pragma once
// An HttpRequest that answers from a table instead of the network, for view-model tests and
// offline demos: each call is recorded, and the responder decides its answer body or its
// failure, delivered later on the event loop like a real answer.

#include <QList>
#include <variant>

#include "http/http_request.h"
#include "http/net_error.h"

namespace qor::app {

struct CannedCall {
  Method method = Method::get;
  QString path;  // with its query, as sent
  FormParams params;
  std::optional<QString> baseUrl;
};

class CannedHttpRequest : public HttpRequest {
 public:
  // An answer body (see HttpRequest::AnswerCallback) or a transport failure.
  using Outcome = std::variant<Json, NetError>;
  using Responder = std::function<Outcome(const CannedCall& call)>;

  explicit CannedHttpRequest(Responder responder);

  void request(Method method, const QString& path, const FormParams& params,
               const std::optional<QString>& baseUrl, FailCallback onError,
               AnswerCallback onAnswer) override;

  const QList<CannedCall>& calls() const { return _calls; }

 private:
  Responder _responder;
  QList<CannedCall> _calls;
};

}  // namespace qor::app
