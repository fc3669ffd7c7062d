#pragma once
// One HTTP exchange. The App's requests all go through this interface, so the layers above it
// and the view models can run on canned answers (CannedHttpRequest) as well as on the network
// (NetworkHttpRequest).

#include <optional>

#include "http/callbacks.h"
#include "http/form_params.h"
#include "http/method.h"

namespace qor::app {

class HttpRequest {
 public:
  // The answer's body, whatever its HTTP status: decoded JSON when it is JSON, otherwise its text
  // as a JSON string; null for no body.
  using AnswerCallback = std::function<void(const Json& body)>;

  virtual ~HttpRequest() = default;

  // Sends `path` (with its query) relative to `baseUrl`, or to the account service when there is
  // none; `params` is the POST body. Exactly one completion runs, later, on the caller's thread:
  // `onAnswer` when an answer arrived, `onError` with a code and message when none did.
  virtual void request(Method method, const QString& path, const FormParams& params,
                       const std::optional<QString>& baseUrl, FailCallback onError,
                       AnswerCallback onAnswer) = 0;
};

}  // namespace qor::app
