#pragma once
// HttpRequest over Qt's network access: form-encoded POST bodies, the App's headers, every HTTP
// status handed on as an answer, and 20-second time-outs for connecting, sending and receiving.

#include <QObject>
#include <chrono>

#include "http/api_endpoints.h"
#include "http/http_request.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qor::app {

class LocalStorage;

class NetworkHttpRequest : public HttpRequest {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

  explicit NetworkHttpRequest(LocalStorage& storage,
                              QString accountBaseUrl = accountServiceBaseUrl(),
                              std::chrono::milliseconds timeout = kDefaultTimeout);
  ~NetworkHttpRequest() override;

  void request(Method method, const QString& path, const FormParams& params,
               const std::optional<QString>& baseUrl, FailCallback onError,
               AnswerCallback onAnswer) override;

 private:
  void watch(QNetworkReply* reply, FailCallback onError, AnswerCallback onAnswer);

  LocalStorage& _storage;
  QString _accountBaseUrl;
  std::chrono::milliseconds _timeout;
  std::unique_ptr<QNetworkAccessManager> _network;
};

}  // namespace qor::app
