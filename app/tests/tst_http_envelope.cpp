// The request level and the repository on canned answers: envelope rules, overlay and toasts,
// what each operation sends and what its caller receives.

#include <QtTest>

#include "http/canned_http_request.h"
#include "http/envelope.h"
#include "http/request_repository.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"

using namespace qor::app;

namespace {

// Collects what the two callbacks receive. The callbacks capture `this`, so an Outcome must stay
// in place, neither moved nor destroyed, until the request it was given to has answered.
struct Outcome {
  int successCalls = 0;
  Json payload;
  int failCalls = 0;
  // Stays 0 until fail runs, so a row whose expected failCode is 0 also proves that no code was
  // delivered.
  int code = 0;
  QString msg;

  // A second delivery overwrites payload but raises the count, so the tests compare the count as
  // well as the value.
  SuccessCallback success() {
    return [this](const Json& value) {
      ++successCalls;
      payload = value;
    };
  }
  FailCallback fail() {
    return [this](int failCode, const QString& failMsg) {
      ++failCalls;
      code = failCode;
      msg = failMsg;
    };
  }
};

// The text has to be valid JSON: a plain string carries its own quotes, as in `"d"`, and `null`
// gives a null value.
Json parse(const QString& text) { return Json::parse(text.toStdString()); }

// A repository on canned answers, with a store and feedback of its own.
struct CannedRepository {
  // The repository is handed the other members, so it is declared last: built after them and
  // destroyed before them.
  explicit CannedRepository(CannedHttpRequest::Responder responder,
                            const QString& webBaseUrl = QStringLiteral("http://web.invalid"))
      : http(std::move(responder)), repository(http, feedback, storage, webBaseUrl) {}

  // Declared before storage, whose file path is made from it. Members are destroyed in reverse, so
  // the directory is removed after the store is gone.
  QTemporaryDir dir;
  LocalStorage storage{dir.filePath("preferences.json")};
  RecordingFeedback feedback;
  CannedHttpRequest http;
  RequestRepository repository;
};

}  // namespace

// The tests climb three levels on the same canned answers: handleData alone, then Request with its
// overlay and toasts, then RequestRepository with the paths and forms it sends. The upper two need
// the event loop for their answers, hence the QTRY waits there.
class HttpEnvelopeTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test fills the table from the slot ending in _data, then runs the slot of the same name
  // once per row.
  void handleData_data();
  void handleData();
  void failureWithoutFailCallbackShowsNothing();
  void transportFailureToasts_data();
  void transportFailureToasts();
  void overlayOnlyWhenAsked();
  void controlApiQueries_data();
  void controlApiQueries();
  void extractLinkCarriesTheSecret();
  void loginSendsFormAndReadsRecord();
  void unreadableLoginIsAFailure();
  void checkUpdate_data();
  void checkUpdate();
  void countryListIsStoredBeforeSuccess();
};

// moc cannot read some raw string literals; it needs only the declarations above.
#ifndef Q_MOC_RUN

void HttpEnvelopeTest::handleData_data() {
  QTest::addColumn<QString>("body");  // JSON of the body as HttpRequest hands it over
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("successCalls");
  // Compared with the returned value in every row, and with what success received only where
  // successCalls is not 0.
  QTest::addColumn<QString>("payload");  // JSON of what success receives and what is returned
  QTest::addColumn<int>("failCode");     // 0: fail not called
  QTest::addColumn<QString>("toast");
  const QString list = "/getProxyDetailList";
  // A body of null counts as a success with a null payload, not as a failure.
  QTest::newRow("no body") << "null" << list << 1 << "null" << 0 << "";
  QTest::newRow("list") << "[1,2]" << list << 1 << "[1,2]" << 0 << "";
  QTest::newRow("empty text") << R"("")" << list << 1 << R"("")" << 0 << "";
  // With both fields present ret_data wins: the caller gets {"a":1} and never sees {"b":2}.
  QTest::newRow("code 1 prefers ret_data")
      << R"({"code":1,"msg":"ok","ret_data":{"a":1},"data":{"b":2}})" << list << 1 << R"({"a":1})"
      << 0 << "";
  // Code 0 is a success just like code 1, and data is the payload when ret_data is absent.
  QTest::newRow("code 0 with data only")
      << R"({"code":0,"data":[3]})" << list << 1 << "[3]" << 0 << "";
  // A ret_data that is present but null is treated as absent, so data supplies "d".
  QTest::newRow("null ret_data falls back to data")
      << R"({"code":1,"ret_data":null,"data":"d"})" << list << 1 << R"("d")" << 0 << "";
  QTest::newRow("code 1 without payload")
      << R"({"code":1,"msg":"ok"})" << list << 1 << "null" << 0 << "";
  // The body is a JSON string whose content is itself an envelope. It is parsed a second time and
  // unwrapped like any other, which gives 7.
  QTest::newRow("envelope as text")
      << R"("{\"code\":1,\"data\":7}")" << list << 1 << "7" << 0 << "";
  // Neither callback runs for such text: it comes back unchanged as the return value, so
  // successCalls and failCode are both 0.
  QTest::newRow("text that is not JSON") << R"("<html>")" << list << 0 << R"("<html>")" << 0 << "";
  // Text that parses to something other than an envelope is handled like text that is no JSON at
  // all. The same list as a real array, in the "list" row, is a success.
  QTest::newRow("text holding a list") << R"("[1]")" << list << 0 << R"("[1]")" << 0 << "";
  // A failure returns null, passes the code to fail and shows msg as the toast.
  QTest::newRow("failure code") << R"({"code":5,"msg":"x"})" << list << 0 << "null" << 5 << "x";
  QTest::newRow("core failure") << R"({"code":-1,"msg":"端口被占用","data":null})" << list << 0
                                << "null" << -1 << "端口被占用";
  // Codes 2 and 3 are successes with a null payload on this path alone; the "code 2 elsewhere" row
  // sends code 2 to /api/login and gets a failure.
  QTest::newRow("update: code 2 is no update") << R"({"code":2,"msg":"latest"})"
                                               << "/api/check_update" << 1 << "null" << 0 << "";
  QTest::newRow("update: code 3 is no update") << R"({"code":3})"
                                               << "/api/check_update" << 1 << "null" << 0 << "";
  QTest::newRow("update: code 1 gives ret_data")
      << R"({"code":1,"ret_data":{"version":2},"data":"no"})"
      << "/api/check_update" << 1 << R"({"version":2})" << 0 << "";
  QTest::newRow("code 2 elsewhere is a failure") << R"({"code":2,"msg":"no"})"
                                                 << "/api/login" << 0 << "null" << 2 << "no";
  // Polled each second, the request log panel shows its failures itself.
  QTest::newRow("request log failure: no toast")
      << R"({"code":-1,"msg":"index not exist","data":null})"
      << "/getRequestLog?index=3" << 0 << "null" << -1 << "";
  // The text "1" is not taken for the number 1. The failure is reported as 9999, while the msg of
  // the answer is kept for the toast.
  QTest::newRow("code as text is a failure")
      << R"({"code":"1","msg":"odd"})" << list << 0 << "null" << 9999 << "odd";
}

// Runs one row through handleData with a fresh Outcome and feedback, so counts cannot carry over
// from the row before.
void HttpEnvelopeTest::handleData() {
  QFETCH(QString, body);
  QFETCH(QString, path);
  QFETCH(int, successCalls);
  QFETCH(QString, payload);
  QFETCH(int, failCode);
  QFETCH(QString, toast);
  RecordingFeedback feedback;
  Outcome outcome;
  // The qualified name is needed: inside this class a plain handleData means the test slot.
  const Json returned =
      qor::app::handleData(parse(body), path, outcome.success(), outcome.fail(), feedback);
  QCOMPARE(returned, parse(payload));
  QCOMPARE(outcome.successCalls, successCalls);
  // Skipped when success did not run, because payload then describes the return value alone. For
  // "<html>" the Outcome still holds its initial null.
  if (successCalls) QCOMPARE(outcome.payload, parse(payload));
  QCOMPARE(outcome.failCalls, failCode ? 1 : 0);
  QCOMPARE(outcome.code, failCode);
  // The whole list is compared, so a second toast for the same failure would be noticed too.
  QCOMPARE(feedback.errors, toast.isEmpty() ? QStringList() : QStringList{toast});
}

// The same body as the "failure code" row, which toasts "x". Without a fail callback there is no
// toast, nothing empty is called, and null is still returned.
void HttpEnvelopeTest::failureWithoutFailCallbackShowsNothing() {
  RecordingFeedback feedback;
  const Json returned = qor::app::handleData(parse(R"({"code":5,"msg":"x"})"), "/addProxy",
                                             SuccessCallback(), FailCallback(), feedback);
  QCOMPARE(returned, Json(nullptr));
  QVERIFY(feedback.errors.isEmpty());
}

// Which paths stay quiet when no answer arrives at all. The proxy list is quiet here, yet an
// answer with a failure code on the same path does toast, as the "failure code" row shows. The
// request log is quiet in both cases, and its query string does not hinder the match.
void HttpEnvelopeTest::transportFailureToasts_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("toast");
  QTest::newRow("sign-in") << "/api/login" << true;
  QTest::newRow("proxy list refresh") << "/getProxyDetailList" << false;
  QTest::newRow("switch session") << "/changeSession?index=1" << true;
  QTest::newRow("request log read") << "/getRequestLog?index=1&after=4" << false;
}

void HttpEnvelopeTest::transportFailureToasts() {
  QFETCH(QString, path);
  QFETCH(bool, toast);
  RecordingFeedback feedback;
  // A NetError instead of a body stands for a failed transport, so the envelope rules are not
  // involved and the code reaches fail as it is.
  CannedHttpRequest http([](const CannedCall&) {
    return NetError{1004, QStringLiteral("Connection timed out!")};
  });
  Request request(http, feedback);
  Outcome outcome;
  // The `true` asks for the overlay. Nothing connects to the base URL, since the answer is canned.
  request.get(path, QStringLiteral("http://127.0.0.1:1"), outcome.fail(), true, outcome.success());
  // Checked without a wait: the overlay must be up by the time get() returns, before the answer is
  // delivered.
  QCOMPARE(feedback.loadingShown, 1);
  QTRY_COMPARE(outcome.failCalls, 1);
  QCOMPARE(outcome.code, 1004);
  // One hide for the one show, on the failure path as well; otherwise the overlay would remain
  // over the window.
  QCOMPARE(feedback.loadingHidden, 1);
  QCOMPARE(outcome.successCalls, 0);
  QCOMPARE(feedback.errors,
           toast ? QStringList{QStringLiteral("Connection timed out!")} : QStringList());
}

void HttpEnvelopeTest::overlayOnlyWhenAsked() {
  RecordingFeedback feedback;
  CannedHttpRequest http([](const CannedCall&) { return Json::parse(R"({"code":1})"); });
  Request request(http, feedback);
  Outcome outcome;
  // Request and the repository take the failure callback before the success callback, whereas
  // handleData takes success first.
  request.post("/api/logout", {}, outcome.fail(), outcome.success());
  QTRY_COMPARE(outcome.successCalls, 1);
  QCOMPARE(feedback.loadingShown, 0);
  QCOMPARE(feedback.loadingHidden, 0);
  QCOMPARE(http.calls().first().baseUrl, std::nullopt);  // the account service
}

// sentPath is compared literally, percent escapes included, so the rows fix both the parameter
// order and the encoding. The secret "s3cr/t" has to arrive as s3cr%2Ft.
void HttpEnvelopeTest::controlApiQueries_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("sentPath");
  QTest::addColumn<bool>("overlay");
  // Every control request carries the install's secret as its last parameter.
  QTest::newRow("list") << "list"
                        << "/getProxyDetailList?token=s3cr%2Ft" << false;
  QTest::newRow("switch session") << "changeSession"
                                  << "/changeSession?index=4&token=s3cr%2Ft" << true;
  // The indexes travel as one JSON-like list with a space after the comma: {3, 5} becomes "[3,
  // 5]", which is escaped to %5B3%2C%205%5D.
  QTest::newRow("delete 3 and 5") << "delete"
                                  << "/deleteProxy?index=%5B3%2C%205%5D&token=s3cr%2Ft" << true;
  // Decoded, config is {"name":"a&b+c;d#e%f g","multiply":3}. Left unescaped, & would split the
  // parameter, # would end the query and + could be read as a space. The keys keep the order they
  // were given in, name before multiply.
  QTest::newRow("add") << "add"
                       << "/addProxy?config=%7B%22name%22%3A%22a%26b%2Bc%3Bd%23e%25f%20g%22%2C"
                          "%22multiply%22%3A3%7D&token=s3cr%2Ft"
                       << false;
  QTest::newRow("change") << "change"
                          << "/changeProxy?config=%7B%22index%22%3A1%7D&token=s3cr%2Ft" << true;
  // The text goes out as typed, not parsed and rewritten: the trailing " %", which is no JSON,
  // survives as %20%25. The character 代 is sent as its three UTF-8 bytes, %E4%BB%A3.
  QTest::newRow("manual text unchanged")
      << "manual"
      << "/manualChange?config=%5B%7B%22name%22%3A%22%E4%BB%A3%22%7D%5D%20%25&token=s3cr%2Ft"
      << true;
  QTest::newRow("lan access state") << "getLan"
                                    << "/getLanAccess?token=s3cr%2Ft" << false;
  QTest::newRow("lan access on") << "setLanOn"
                                 << "/setLanAccess?enabled=true&token=s3cr%2Ft" << true;
  QTest::newRow("lan access off") << "setLanOff"
                                  << "/setLanAccess?enabled=false&token=s3cr%2Ft" << true;
}

// The link is only put together from the values of initConfig. No request is made, which the empty
// call list proves.
void HttpEnvelopeTest::extractLinkCarriesTheSecret() {
  CannedRepository canned([](const CannedCall&) { return Json::object(); });
  canned.repository.initConfig("192.168.1.20", 9123, "0a1b");
  QCOMPARE(canned.repository.extractLink(2),
           QStringLiteral("http://192.168.1.20:9123/extract?index=2&token=0a1b"));
  QVERIFY(canned.http.calls().isEmpty());
}

void HttpEnvelopeTest::controlApiQueries() {
  QFETCH(QString, operation);
  QFETCH(QString, sentPath);
  QFETCH(bool, overlay);
  CannedRepository canned([](const CannedCall&) {
    return Json::parse(R"({"code":1,"msg":"ok","data":{"done":true}})");
  });
  // Before initConfig there is no control address, and the base URL is empty.
  QCOMPARE(canned.repository.localBaseUrl(), QString());
  // A "/" stands in for any character the query must escape.
  canned.repository.initConfig("192.168.1.20", 9123, "s3cr/t");
  QCOMPARE(canned.repository.localBaseUrl(), QStringLiteral("http://192.168.1.20:9123"));

  Outcome outcome;
  const auto fail = outcome.fail();
  const auto success = outcome.success();
  // One branch matches each operation of the table. A name matching none would send nothing and
  // fail at the wait for successCalls.
  if (operation == "list") canned.repository.getProxyDetailListRequest(fail, false, success);
  if (operation == "changeSession") canned.repository.changeSessionRequest(fail, 4, success);
  if (operation == "delete") canned.repository.deleteProxyRequest(fail, {3, 5}, success);
  if (operation == "add") {
    canned.repository.addProxyRequest(
        fail, false, Json::parse(R"({"name":"a&b+c;d#e%f g","multiply":3})"), success);
  }
  if (operation == "change")
    canned.repository.changeProxyRequest(fail, Json::parse(R"({"index":1})"), success);
  if (operation == "manual")
    canned.repository.manualChangeRequest(fail, R"([{"name":"代"}] %)", success);
  if (operation == "getLan") canned.repository.getLanAccessRequest(fail, success);
  if (operation == "setLanOn") canned.repository.setLanAccessRequest(fail, true, success);
  if (operation == "setLanOff") canned.repository.setLanAccessRequest(fail, false, success);

  QTRY_COMPARE(outcome.successCalls, 1);
  QCOMPARE(outcome.payload, Json::parse(R"({"done":true})"));
  QCOMPARE(canned.http.calls().size(), 1);
  const CannedCall call = canned.http.calls().first();
  // Operations that change something, such as add and delete, are sent as GET too, with all their
  // arguments in the query; that is why params must be empty.
  QCOMPARE(call.method, Method::get);
  QCOMPARE(call.path, sentPath);
  QCOMPARE(call.baseUrl, QStringLiteral("http://192.168.1.20:9123"));
  QVERIFY(call.params.isEmpty());
  QCOMPARE(canned.feedback.loadingShown, overlay ? 1 : 0);
}

void HttpEnvelopeTest::loginSendsFormAndReadsRecord() {
  CannedRepository canned([](const CannedCall&) {
    return Json::parse(R"({"code":1,"msg":"ok","ret_data":{"info":{"email":"e","username":"u",)"
                       R"("pwd":"p","ip_nums":1},"session_id":"s1","balance":5}})");
  });
  std::optional<LoginModel> received;
  canned.repository.loginRequest("u", "a&b", {},
                                 [&](const LoginModel& login) { received = login; });
  QTRY_VERIFY(received.has_value());
  QCOMPARE(received->session_id, QStringLiteral("s1"));
  QCOMPARE(received->info->username, QStringLiteral("u"));
  const CannedCall call = canned.http.calls().first();
  QCOMPARE(call.method, Method::post);
  QCOMPARE(call.path, QStringLiteral("/api/login"));
  QCOMPARE(call.baseUrl, std::nullopt);
  // The password stands here as typed, "a&b": at this level the form holds raw values, as pairs in
  // a fixed order.
  const FormParams form{{"username", "u"}, {"password", "a&b"}};
  QCOMPARE(call.params, form);
  QCOMPARE(canned.feedback.loadingShown, 1);
  QCOMPARE(canned.feedback.loadingHidden, 1);
}

// Code 1 alone does not make a sign-in. This ret_data lacks session_id and most of the info fields
// that the sign-in test above supplies, so no LoginModel can be read and the caller gets failure
// 9999 with a toast instead of success.
void HttpEnvelopeTest::unreadableLoginIsAFailure() {
  CannedRepository canned([](const CannedCall&) {
    return Json::parse(R"({"code":1,"ret_data":{"info":{"username":"u"}}})");
  });
  Outcome outcome;
  bool signedIn = false;
  canned.repository.loginRequest("u", "p", outcome.fail(),
                                 [&](const LoginModel&) { signedIn = true; });
  QTRY_COMPARE(outcome.failCalls, 1);
  QCOMPARE(outcome.code, 9999);
  QVERIFY(!signedIn);
  QCOMPARE(canned.feedback.errors, QStringList{QStringLiteral("Unknown exception")});
}

void HttpEnvelopeTest::checkUpdate_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("hasUpdate");
  // force_update arrives as the text "true", not as a boolean, and isForced() has to accept it.
  QTest::newRow("update")
      << R"({"code":1,"ret_data":{"force_update":"true","down_url":"https://d"}})" << true;
  QTest::newRow("none, code 2") << R"({"code":2})" << false;
  QTest::newRow("none, code 3") << R"({"code":3})" << false;
}

void HttpEnvelopeTest::checkUpdate() {
  QFETCH(QString, answer);
  QFETCH(bool, hasUpdate);
  // The responder refers to answer, which is declared earlier in this function and so outlives the
  // repository.
  CannedRepository canned([&](const CannedCall&) { return parse(answer); });
  // Counted separately because an empty optional is a valid answer, "no update"; update alone
  // could not tell it from no answer yet.
  int calls = 0;
  std::optional<UpdateModel> update;
  canned.repository.checkUpdateRequest(
      {},
      [&](const std::optional<UpdateModel>& received) {
        ++calls;
        update = received;
      },
      "7");
  QTRY_COMPARE(calls, 1);
  QCOMPARE(update.has_value(), hasUpdate);
  if (hasUpdate) QVERIFY(update->isForced());
  const FormParams form{{"version", "7"}};
  QCOMPARE(canned.http.calls().first().params, form);
  QCOMPARE(canned.http.calls().first().path, QStringLiteral("/api/check_update"));
}

void HttpEnvelopeTest::countryListIsStoredBeforeSuccess() {
  CannedRepository canned(
      [](const CannedCall& call) {
        // Tells the two kinds of request apart by the first form value: empty for the country
        // list, a country for its states. first() needs at least one parameter, so both kinds must
        // send one.
        if (call.params.first().second.isEmpty()) {
          return Json::parse(R"({"code":1,"data":[{"en_name":"Zambia","name":"ZM"},)"
                             R"({"en_name":"Andorra","name":"AD"}]})");
        }
        return Json::parse(R"({"code":1,"data":{"Zhejiang":["Hangzhou"],"Anhui":[]}})");
      },
      "http://web.example");
  // Filled inside the success callback, so it shows the store at that very moment. Reading the
  // store after the wait would also pass if the list were saved later than success.
  std::optional<std::vector<AreaModel>> storedAtSuccess;
  Json countries;
  canned.repository.loadAreaRequest({.success = [&](const Json& payload) {
    countries = payload;
    storedAtSuccess = canned.storage.getAreaList();
  }});
  QTRY_VERIFY(countries.is_array());
  QVERIFY(storedAtSuccess.has_value());
  QCOMPARE(storedAtSuccess->size(), size_t(2));
  // The service's name "ZM" is stored in lower case as the flag, and Zambia is still ahead of
  // Andorra: the list is not sorted.
  QCOMPARE(storedAtSuccess->front().flag, QStringLiteral("zm"));
  QCOMPARE(canned.http.calls().first().baseUrl, QStringLiteral("http://web.example"));
  QCOMPARE(canned.http.calls().first().path, QStringLiteral("/get_all_area_all"));
  QCOMPARE(canned.feedback.loadingShown, 0);

  // A country's states keep the service's key order and leave the stored list alone.
  Json states;
  canned.repository.loadAreaRequest({.cacheKey = QStringLiteral("China"),
                                     .isLoading = true,
                                     .success = [&](const Json& payload) { states = payload; }});
  QTRY_VERIFY(states.is_object());
  // With sorted keys Anhui would come first, so this fails if the Json type stops keeping
  // insertion order.
  QCOMPARE(states.begin().key(), std::string("Zhejiang"));
  const FormParams form{{"cache_key", "China"}};
  QCOMPARE(canned.http.calls().last().params, form);
  QCOMPARE(canned.storage.getAreaList()->size(), size_t(2));
  QCOMPARE(canned.feedback.loadingShown, 1);
}

#endif  // Q_MOC_RUN

// No window is needed, but the waits above need an event loop, which the core application
// provides.
QTEST_GUILESS_MAIN(HttpEnvelopeTest)
#include "tst_http_envelope.moc"
