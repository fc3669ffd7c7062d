#include "http/request.h"

#include "http/envelope.h"
#include "http/feedback.h"

namespace qor::app {
namespace {

// The proxy list is polled every second while the core starts; its failures stay quiet.
// Polled paths: a core that does not answer yet is retried, not reported.
bool isQuietPath(const QString& path) {
  return path.contains(QStringLiteral("getProxyDetailList")) ||
         path.contains(QStringLiteral("getProxyStats")) || callerShowsFailures(path);
}

}  // namespace

Request::Request(HttpRequest& http, Feedback& feedback) : _http(http), _feedback(feedback) {}

void Request::get(const QString& path, const std::optional<QString>& baseUrl, FailCallback fail,
                  bool isLoading, SuccessCallback success) {
  _request(Method::get, path, {}, baseUrl, std::move(fail), isLoading, std::move(success));
}

void Request::post(const QString& path, const FormParams& params, FailCallback fail,
                   SuccessCallback success, const std::optional<QString>& baseUrl, bool isLoading) {
  _request(Method::post, path, params, baseUrl, std::move(fail), isLoading, std::move(success));
}

void Request::_request(Method method, const QString& path, const FormParams& params,
                       const std::optional<QString>& baseUrl, FailCallback fail, bool isLoading,
                       SuccessCallback success) {
  if (isLoading) _feedback.showLoading();
  // The completions capture this reference and not `this`, so the Request may be gone when the
  // answer arrives, but the Feedback must still exist.
  Feedback& feedback = _feedback;
  _http.request(
      method, path, params, baseUrl,
      [&feedback, path, fail, isLoading](int code, const QString& msg) {
        // Exactly one completion runs, so each hides the overlay itself, before the caller's code
        // is called.
        if (isLoading) feedback.hideLoading();
        if (fail) fail(code, msg);
        if (!isQuietPath(path)) feedback.showError(msg);
      },
      [&feedback, path, fail, isLoading, success](const Json& body) {
        if (isLoading) feedback.hideLoading();
        // The quiet paths are exempt only from the transport toast above; a failure code inside an
        // envelope still shows its message when `fail` is set.
        handleData(body, path, success, fail, feedback);
      });
}

}  // namespace qor::app
