/*
 * Records each request and answers it from the responder, without any network.
 */
#include "http/canned_http_request.h"

#include <QTimer>

namespace qor::app {

CannedHttpRequest::CannedHttpRequest(Responder responder) : _responder(std::move(responder)) {}

void CannedHttpRequest::request(Method method, const QString& path, const FormParams& params,
                                const std::optional<QString>& baseUrl, FailCallback onError,
                                AnswerCallback onAnswer) {
  CannedCall call{method, path, params, baseUrl};
  _calls.append(call);
  // The responder runs at once, after the call is recorded; only the delivery of its outcome waits
  // for the event loop.
  Outcome outcome = _responder(call);
  // The lambda owns the outcome and both completions and doesn't use this object, so a pending
  // answer is delivered even if the request object is gone.
  QTimer::singleShot(0, [outcome = std::move(outcome), onError = std::move(onError),
                         onAnswer = std::move(onAnswer)] {
    if (const auto* error = std::get_if<NetError>(&outcome)) {
      if (onError) onError(error->code, error->msg);
    } else if (onAnswer) {
      onAnswer(std::get<Json>(outcome));
    }
  });
}

}  // namespace qor::app
