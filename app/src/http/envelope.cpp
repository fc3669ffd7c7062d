#include "http/envelope.h"

#include "http/feedback.h"
#include "http/http_state.h"
#include "language/translator.h"

namespace qor::app {
namespace {

// The update check answers "no update" with its own codes.
const QString kCheckUpdatePath = QStringLiteral("/api/check_update");

Json succeed(const SuccessCallback& success, const Json& payload) {
  if (success) success(payload);
  return payload;
}

// A missing key reads as null, the same as a key explicitly set to null.
Json member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? Json(nullptr) : *found;
}

// A code that is not an integer counts as a failure of its own.
std::optional<qint64> codeOf(const Json& envelope) {
  const auto found = envelope.find("code");
  if (found == envelope.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<qint64>();
}

QString messageOf(const Json& envelope) {
  const auto found = envelope.find("msg");
  if (found != envelope.end() && found->is_string()) {
    return QString::fromStdString(found->get<std::string>());
  }
  return Translator::instance().translate(QStringLiteral("Unknown exception"));
}

}  // namespace

bool callerShowsFailures(const QString& path) {
  return path.startsWith(QStringLiteral("/getRequestLog"));
}

Json handleData(const Json& body, const QString& path, const SuccessCallback& success,
                const FailCallback& fail, Feedback& feedback) {
  if (body.is_null() || body.is_array()) return succeed(success, body);

  Json envelope = body;
  if (body.is_string()) {
    const auto& text = body.get_ref<const std::string&>();
    if (text.empty()) return succeed(success, body);
    envelope = Json::parse(text, nullptr, false);
  }
  if (!envelope.is_object()) return body;

  const auto code = codeOf(envelope);
  if (path == kCheckUpdatePath && code) {
    if (*code == 2 || *code == 3) return succeed(success, nullptr);
    if (*code == 1) return succeed(success, member(envelope, "ret_data"));
  }
  if (code == 0 || code == 1) {
    const Json retData = member(envelope, "ret_data");
    return succeed(success, retData.is_null() ? member(envelope, "data") : retData);
  }

  if (!fail) return nullptr;
  const QString message = messageOf(envelope);
  fail(code ? static_cast<int>(*code) : HttpState::kUnknownCode, message);
  if (!callerShowsFailures(path)) feedback.showError(message);
  return nullptr;
}

}  // namespace qor::app
