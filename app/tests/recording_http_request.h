#pragma once
// An HttpRequest in front of another that remembers what was sent and how each exchange ended,
// for tests that talk to the real services and still need to see the traffic.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "http/http_request.h"

class RecordingHttpRequest : public qor::app::HttpRequest {
 public:
  struct Sent {
    QString path;
    qor::app::FormParams params;
  };
  struct Ended {
    QString path;
    int failCode = 0;     // 0 when an answer arrived
    qor::app::Json body;  // the answer's body
  };
  // Runs as each request leaves, before it is handed on.
  using SendHook = std::function<void(const QString& path)>;

  explicit RecordingHttpRequest(std::unique_ptr<qor::app::HttpRequest> inner, SendHook onSend = {})
      : _inner(std::move(inner)), _onSend(std::move(onSend)) {}

  void request(qor::app::Method method, const QString& path, const qor::app::FormParams& params,
               const std::optional<QString>& baseUrl, qor::app::FailCallback onError,
               AnswerCallback onAnswer) override {
    sent.append({path, params});
    if (_onSend) _onSend(path);
    _inner->request(
        method, path, params, baseUrl,
        [this, path, onError](int code, const QString& msg) {
          ended.append({path, code, {}});
          if (onError) onError(code, msg);
        },
        [this, path, onAnswer](const qor::app::Json& body) {
          ended.append({path, 0, body});
          if (onAnswer) onAnswer(body);
        });
  }

  QStringList sentPaths() const {
    QStringList paths;
    for (const Sent& request : sent) paths.append(request.path);
    return paths;
  }
  int countEnded(const QString& path, int failCode) const {
    return static_cast<int>(std::count_if(ended.begin(), ended.end(), [&](const Ended& end) {
      return end.path == path && end.failCode == failCode;
    }));
  }

  QList<Sent> sent;
  QList<Ended> ended;

 private:
  std::unique_ptr<qor::app::HttpRequest> _inner;
  SendHook _onSend;
};
