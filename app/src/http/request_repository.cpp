#include "http/request_repository.h"

#include <QLoggingCategory>
#include <QUrl>

#include "http/feedback.h"
#include "http/http_state.h"
#include "language/translator.h"
#include "secret/api_secret.h"
#include "model/area_model.h"
#include "storage/local_storage.h"

namespace qor::app {
namespace {

Q_LOGGING_CATEGORY(lcRequest, "qor.app.request")

// "[3, 5]": the list's own text form, which the core reads back.
QString indexListText(const QList<int>& indexes) {
  // An empty list gives "[]", so the index parameter is still sent, with no numbers in it.
  QStringList numbers;
  for (const int index : indexes) numbers.append(QString::number(index));
  return QLatin1Char('[') + numbers.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// dump() without an indent writes one line in the object's own key order, and throws if a string
// in it is not valid UTF-8.
QString compactJson(const Json& config) { return QString::fromStdString(config.dump()); }

}  // namespace

RequestRepository::RequestRepository(HttpRequest& http, Feedback& feedback, LocalStorage& storage,
                                     QString webBaseUrl)
    : _request(http, feedback),
      _feedback(feedback),
      _storage(storage),
      _webApiBaseUrl(std::move(webBaseUrl)) {}

void RequestRepository::initConfig(const QString& localIP, int apiPort, const QString& apiSecret) {
  // Each control call reads these two fields anew, so a second initConfig redirects later
  // requests, while links already handed out keep the old port and secret.
  _localBaseUrl = QStringLiteral("http://") + localIP + QLatin1Char(':') + QString::number(apiPort);
  _apiSecret = apiSecret;
}

QString RequestRepository::extractLink(int index) const {
  return _localBaseUrl + controlTarget(QStringLiteral("/extract"),
                                       {{QStringLiteral("index"), QString::number(index)}});
}

void RequestRepository::loginRequest(const QString& username, const QString& password,
                                     FailCallback fail, LoginSuccess success) {
  // The answer handler captures this reference instead of the repository, so Feedback must outlive
  // the request. `fail` is copied, not moved, because both the request and the handler need it.
  Feedback& feedback = _feedback;
  _request.post(
      QStringLiteral("/api/login"),
      {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}}, fail,
      [&feedback, fail, success](const Json& payload) {
        const auto login = LoginModel::fromJson(payload);
        if (login) {
          if (success) success(*login);
          return;
        }
        // A sign-in answer the App cannot read is a failed sign-in, not a silent one.
        const NetError error = HttpState::handleException(TransportFailure::Other);
        // The caller hears of the failure before the message is shown. Callbacks may be empty, and
        // calling an empty std::function throws, hence the check.
        if (fail) fail(error.code, error.msg);
        feedback.showError(error.msg);
      },
      std::nullopt, true);
}

void RequestRepository::logoutRequest() {
  _request.post(QStringLiteral("/api/logout"), {}, {}, {});
}

void RequestRepository::checkUpdateRequest(FailCallback fail, UpdateSuccess success,
                                           const QString& version) {
  _request.post(QStringLiteral("/api/check_update"), {{QStringLiteral("version"), version}},
                std::move(fail), [success](const Json& payload) {
                  if (!success) return;
                  // A null payload means no update and is not given to the reader; `success` still
                  // runs, with nothing in it.
                  success(payload.is_null() ? std::nullopt : UpdateModel::fromJson(payload));
                });
}

void RequestRepository::loadAreaRequest(LoadAreaOptions options) {
  // The handler holds only this reference, so the storage must outlive the request. A missing
  // cacheKey is sent as an empty cache_key, not left out.
  LocalStorage& storage = _storage;
  _request.post(
      QStringLiteral("/get_all_area_all"),
      {{QStringLiteral("cache_key"), options.cacheKey.value_or(QString())}},
      std::move(options.fail),
      [&storage, success = std::move(options.success)](const Json& payload) {
        // listFromJson turns anything but an array into an empty list, so without this check such
        // an answer would be saved as a list of no areas. `success` gets the raw payload either
        // way.
        if (payload.is_array()) storage.saveAreaList(AreaModel::listFromJson(payload));
        if (success) success(payload);
      },
      _webApiBaseUrl, options.isLoading);
}

void RequestRepository::getProxyDetailListRequest(FailCallback fail, bool isLoading,
                                                  SuccessCallback success) {
  controlGet(QStringLiteral("/getProxyDetailList"), {}, std::move(fail), isLoading,
             std::move(success));
}

void RequestRepository::changeSessionRequest(FailCallback fail, int index,
                                             SuccessCallback success) {
  controlGet(QStringLiteral("/changeSession"), {{QStringLiteral("index"), QString::number(index)}},
             std::move(fail), true, std::move(success));
}

void RequestRepository::getProxyStatsRequest(FailCallback fail, SuccessCallback success) {
  controlGet(QStringLiteral("/getProxyStats"), {}, std::move(fail), false, std::move(success));
}

void RequestRepository::checkProxyRequest(FailCallback fail, int index, SuccessCallback success) {
  controlGet(QStringLiteral("/checkProxy"), {{QStringLiteral("index"), QString::number(index)}},
             std::move(fail), false, std::move(success));
}

void RequestRepository::deleteProxyRequest(FailCallback fail, const QList<int>& indexes,
                                           SuccessCallback success) {
  // The whole list travels as one parameter: 3 and 5 become "[3, 5]", encoded as
  // index=%5B3%2C%205%5D.
  controlGet(QStringLiteral("/deleteProxy"), {{QStringLiteral("index"), indexListText(indexes)}},
             std::move(fail), true, std::move(success));
}

void RequestRepository::addProxyRequest(FailCallback fail, bool isLoading, const Json& config,
                                        SuccessCallback success) {
  qCDebug(lcRequest).noquote() << "jsonParam ==" << compactJson(config);
  controlGet(QStringLiteral("/addProxy"), {{QStringLiteral("config"), compactJson(config)}},
             std::move(fail), isLoading, std::move(success));
}

void RequestRepository::changeProxyRequest(FailCallback fail, const Json& config,
                                           SuccessCallback success) {
  controlGet(QStringLiteral("/changeProxy"), {{QStringLiteral("config"), compactJson(config)}},
             std::move(fail), true, std::move(success));
}

void RequestRepository::manualChangeRequest(FailCallback fail, const QString& text,
                                            SuccessCallback success) {
  // Shares the "config" key with changeProxyRequest, but the text goes out as the caller wrote it,
  // without a JSON check here.
  controlGet(QStringLiteral("/manualChange"), {{QStringLiteral("config"), text}}, std::move(fail),
             true, std::move(success));
}

void RequestRepository::getRequestLogRequest(FailCallback fail, int index, qint64 after,
                                             SuccessCallback success) {
  QueryItems query{{QStringLiteral("index"), QString::number(index)}};
  if (after > 0) query.append({QStringLiteral("after"), QString::number(after)});
  controlGet(QStringLiteral("/getRequestLog"), query, std::move(fail), false, std::move(success));
}

void RequestRepository::setRequestLogRequest(FailCallback fail, bool enabled,
                                             SuccessCallback success) {
  controlGet(QStringLiteral("/setRequestLog"),
             {{QStringLiteral("enabled"), enabled ? QStringLiteral("1") : QStringLiteral("0")}},
             std::move(fail), false, std::move(success));
}

void RequestRepository::getLanAccessRequest(FailCallback fail, SuccessCallback success) {
  controlGet(QStringLiteral("/getLanAccess"), {}, std::move(fail), false, std::move(success));
}

void RequestRepository::setLanAccessRequest(FailCallback fail, bool enabled,
                                            SuccessCallback success) {
  controlGet(
      QStringLiteral("/setLanAccess"),
      {{QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false")}},
      std::move(fail), true, std::move(success));
}

void RequestRepository::controlGet(const QString& path, const QueryItems& query, FailCallback fail,
                                   bool isLoading, SuccessCallback success) {
  _request.get(controlTarget(path, query), _localBaseUrl, std::move(fail), isLoading,
               std::move(success));
}

// Each query value is percent-encoded whole, so "&", "+", ";", "#" and "%" reach the core as
// they were written.
QString RequestRepository::controlTarget(const QString& path, const QueryItems& query) const {
  QueryItems parameters = query;
  if (!_apiSecret.isEmpty()) {
    parameters.append({QString::fromLatin1(secret::kApiSecretQueryKey), _apiSecret});
  }
  QStringList pairs;
  for (const auto& [key, value] : parameters) {
    pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(value)));
  }
  return pairs.isEmpty() ? path : path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

}  // namespace qor::app
