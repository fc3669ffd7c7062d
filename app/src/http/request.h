#pragma once
// The request level: one exchange with the loading overlay when asked, an error toast for every
// failure (except the quiet proxy list refresh), and the answer envelope read into the payload.
// The payload reaches the caller through `success`.

#include "http/callbacks.h"
#include "http/http_request.h"

namespace qor::app {

class Feedback;

class Request {
 public:
  Request(HttpRequest& http, Feedback& feedback);

  void get(const QString& path, const std::optional<QString>& baseUrl, FailCallback fail,
           bool isLoading, SuccessCallback success);
  // Without a base URL the account service is asked.
  void post(const QString& path, const FormParams& params, FailCallback fail,
            SuccessCallback success, const std::optional<QString>& baseUrl = std::nullopt,
            bool isLoading = false);

 private:
  void _request(Method method, const QString& path, const FormParams& params,
                const std::optional<QString>& baseUrl, FailCallback fail, bool isLoading,
                SuccessCallback success);

  HttpRequest& _http;
  Feedback& _feedback;
};

}  // namespace qor::app
