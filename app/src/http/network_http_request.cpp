#include "http/network_http_request.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "http/http_state.h"
#include "http/request_headers.h"

namespace qor::app {
namespace {

constexpr auto kFormContentType = "application/x-www-form-urlencoded;charset=utf-8";

// Percent-encodes keys and values separately, so a separator inside a value can't split a field:
// ("a b", "1&2") and ("c", "3") give a%20b=1%262&c=3. Spaces become %20, not a plus sign.
QByteArray formBody(const FormParams& params) {
  QByteArray body;
  for (const auto& [key, value] : params) {
    if (!body.isEmpty()) body += '&';
    body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  return body;
}

// `path` already carries its query, percent-encoded; the URL is taken as it stands.
std::optional<QUrl> requestUrl(QString base, const QString& path) {
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // No slash is added between the parts, so `path` has to begin with one. Strict mode rejects a
  // malformed URL instead of repairing it.
  const QUrl url = QUrl::fromEncoded((base + path).toUtf8(), QUrl::StrictMode);
  const QString scheme = url.scheme();
  // The host check also catches a base without a scheme: "localhost:8080" parses with "localhost"
  // as its scheme and no host.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    return std::nullopt;
  }
  return url;
}

// JSON answers arrive decoded; anything else, or JSON that does not decode, as text.
Json answerBody(QNetworkReply& reply) {
  const QByteArray bytes = reply.readAll();
  const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
  if (type.contains(QStringLiteral("json"), Qt::CaseInsensitive)) {
    // A blank JSON body becomes null, while an empty body of another type becomes an empty string;
    // handleData takes both as success.
    if (bytes.trimmed().isEmpty()) return nullptr;
    Json decoded = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!decoded.is_discarded()) return decoded;
  }
  return QString::fromUtf8(bytes).toStdString();
}

// Used only for replies without an HTTP status. The range tests rely on the numeric order of Qt's
// error enum, where content and server errors form separate blocks; HostNotFoundError lies outside
// them and gives Other.
TransportFailure classify(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::OperationCanceledError) return TransportFailure::Cancelled;
  if (error == QNetworkReply::TimeoutError) return TransportFailure::ReceiveTimeout;
  const bool statusError = (error >= QNetworkReply::ContentAccessDenied &&
                            error <= QNetworkReply::UnknownContentError) ||
                           (error >= QNetworkReply::ProtocolInvalidOperationError &&
                            error <= QNetworkReply::UnknownServerError);
  return statusError ? TransportFailure::ErrorStatus : TransportFailure::Other;
}

void reportFailure(const FailCallback& onError, TransportFailure failure) {
  const NetError error = HttpState::handleException(failure);
  if (onError) onError(error.code, error.msg);
}

}  // namespace

NetworkHttpRequest::NetworkHttpRequest(LocalStorage& storage, QString accountBaseUrl,
                                       std::chrono::milliseconds timeout)
    : _storage(storage),
      _accountBaseUrl(std::move(accountBaseUrl)),
      _timeout(timeout),
      _network(std::make_unique<QNetworkAccessManager>()) {}

NetworkHttpRequest::~NetworkHttpRequest() = default;

void NetworkHttpRequest::request(Method method, const QString& path, const FormParams& params,
                                 const std::optional<QString>& baseUrl, FailCallback onError,
                                 AnswerCallback onAnswer) {
  const auto url = requestUrl(baseUrl.value_or(_accountBaseUrl), path);
  if (!url) {
    // Nothing is sent without a host (no local address was found, say); the caller still hears
    // of it later, like of any other failure.
    QTimer::singleShot(0, _network.get(), [onError = std::move(onError)] {
      reportFailure(onError, TransportFailure::Other);
    });
    return;
  }
  QNetworkRequest request(*url);
  for (const auto& [name, value] :
       buildRequestHeaders(_storage, QDateTime::currentSecsSinceEpoch())) {
    request.setRawHeader(name, value);
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
  QNetworkReply* reply =
      method == Method::post ? _network->post(request, formBody(params)) : _network->get(request);
  watch(reply, std::move(onError), std::move(onAnswer));
}

// The time-out restarts whenever bytes move, so it limits each wait, not the whole exchange.
// A body still being written when it fires is a send time-out; anything else is waiting for the
// connection or for the answer.
void NetworkHttpRequest::watch(QNetworkReply* reply, FailCallback onError,
                               AnswerCallback onAnswer) {
  struct Progress {
    bool sendingBody = false;
    std::optional<TransportFailure> timedOut;
  };
  auto progress = std::make_shared<Progress>();
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  timer->setInterval(_timeout);

  QObject::connect(reply, &QNetworkReply::uploadProgress, timer,
                   [progress, timer](qint64 sent, qint64 total) {
                     progress->sendingBody = total > 0 && sent < total;
                     timer->start();
                   });
  const auto answerMoved = [progress, timer] {
    progress->sendingBody = false;
    timer->start();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, answerMoved);
  QObject::connect(reply, &QNetworkReply::downloadProgress, timer, answerMoved);
  QObject::connect(timer, &QTimer::timeout, reply, [progress, reply] {
    progress->timedOut =
        progress->sendingBody ? TransportFailure::SendTimeout : TransportFailure::ReceiveTimeout;
    reply->abort();
  });
  QObject::connect(
      reply, &QNetworkReply::finished, reply,
      [progress, timer, reply, onError = std::move(onError), onAnswer = std::move(onAnswer)] {
        timer->stop();
        reply->deleteLater();
        if (progress->timedOut) return reportFailure(onError, *progress->timedOut);
        // Every HTTP status is an answer: its body goes to the envelope reading.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
          if (onAnswer) onAnswer(answerBody(*reply));
          return;
        }
        reportFailure(onError, classify(reply->error()));
      });
  timer->start();
}

}  // namespace qor::app
