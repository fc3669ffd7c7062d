// The exchange on the wire, against a stub HTTP server on a free loopback port: headers and
// their order, form bodies, percent-encoded queries, answers of every status, time-outs and
// requests that cannot be sent.

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "http/net_error.h"
#include "http/network_http_request.h"
#include "http/request_repository.h"
#include "recording_feedback.h"
#include "storage/local_storage.h"
#include "utils/package_info.h"

using namespace qor::app;

namespace {

// Headers are a list of pairs, not a map, because the tests compare the order on the wire and a
// name sent twice must show up twice.
struct ReceivedRequest {
  QByteArray requestLine;
  QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in the order sent
  QByteArray body;

  QList<QByteArray> headerNames() const {
    QList<QByteArray> names;
    for (const auto& header : headers) names.append(header.first);
    return names;
  }
  // Compares names exactly, so ask in lower case, which is how onData() stores them. The first
  // match wins, and nullopt keeps an absent header apart from one sent with an empty value.
  std::optional<QByteArray> header(const QByteArray& name) const {
    for (const auto& header : headers) {
      if (header.first == name) return header.second;
    }
    return std::nullopt;
  }
};

// Answers each request with `answer`, or never when `silent`; one request per connection.
class StubHttpServer : public QObject {
 public:
  // The field order matters: everyStatusIsAnAnswer() fills this by position as {status,
  // contentType, body}.
  struct Answer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = R"({"code":1,"msg":"ok","data":null})";
  };

  // The inner loop takes connections until nextPendingConnection() returns null. Each socket is
  // the context of its own readyRead lambda, so the lambda is disconnected when the socket is
  // deleted after the connection closes.
  StubHttpServer() {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  // Port 0 lets the system pick a free port, so port() and baseUrl() are of use only after
  // listen() has succeeded.
  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  int port() const { return _server.serverPort(); }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

  Answer answer;
  // Checked only after the request has been recorded, so `received` still grows while the client
  // waits in vain.
  bool silent = false;
  QList<ReceivedRequest> received;

 private:
  // Runs once per chunk that arrives, so a request may need several calls. Bytes collect per
  // socket until the head and the whole body are there; an early return just waits for the next
  // chunk.
  void onData(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    ReceivedRequest request;
    // Splitting at the line feed leaves a carriage return at the end of each line; trimmed() takes
    // it off below.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    request.requestLine = lines.first().trimmed();
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      if (name == "content-length") contentLength = value.toLongLong();
      request.headers.append({name, value});
    }
    // The 4 is the length of the blank-line separator. With headEnd at 100 and a Content-Length of
    // 20, the request is complete at 124 bytes. A request without that header counts as having no
    // body and is complete once its head is.
    if (buffer.size() < headEnd + 4 + contentLength) return;
    request.body = buffer.mid(headEnd + 4, contentLength);
    received.append(request);
    // This ends the life of `buffer`, which is a reference into the hash; the request holds its
    // own copies by now, so nothing below may read `buffer`.
    _buffers.remove(socket);
    if (silent) return;
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                  " Stub\r\nContent-Type: " + answer.contentType +
                  "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                  "\r\nConnection: close\r\n\r\n" + answer.body);
    // Closes only after the pending bytes have been written, so the answer is not cut short. This
    // matches the "Connection: close" header: the client has to open a new connection for its next
    // request.
    socket->disconnectFromHost();
  }

  QTcpServer _server;
  QHash<QTcpSocket*, QByteArray> _buffers;
};

// Gathers the outcome of one request. Both callbacks capture `this`, so the object must stay alive
// and in place until one of them has run. `done` is set last, when the result is already stored.
struct Completion {
  bool done = false;
  std::optional<Json> body;
  std::optional<NetError> error;

  HttpRequest::AnswerCallback onAnswer() {
    return [this](const Json& answer) {
      body = answer;
      done = true;
    };
  }
  FailCallback onError() {
    return [this](int code, const QString& msg) {
      error = NetError{code, msg};
      done = true;
    };
  }
};

// The complete order for a signed-in user. It also serves as the filter in appHeaderNames(), so a
// header missing here would go unnoticed by the order checks.
const QList<QByteArray> kHeaderOrder = {"session-id", "platform", "language", "lang",
                                        "channel",    "uid",      "username", "union-id",
                                        "version",    "oem",      "timestamp"};

// The App's own headers among everything sent, in the order they went out.
QList<QByteArray> appHeaderNames(const ReceivedRequest& request) {
  QList<QByteArray> names;
  for (const auto& name : request.headerNames()) {
    if (kHeaderOrder.contains(name)) names.append(name);
  }
  return names;
}

// The username ends up in two headers, "uid" and "username", as headersAfterSignInInChinese()
// checks; the session id goes into "session-id".
LoginModel signedIn(const QString& username, const QString& sessionId) {
  LoginModel login;
  login.info = LoginInfoModel{"e@x", username, "pwd", 1, {}, {}, {}};
  login.session_id = sessionId;
  return login;
}

}  // namespace

class HttpRequestTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void headersBeforeSignIn();
  void headersAfterSignInInChinese();
  void postSendsFormBody();
  void everyStatusIsAnAnswer_data();
  void everyStatusIsAnAnswer();
  void silentServerTimesOut();
  void refusedConnectionIsUnknown();
  void requestWithoutHostIsNotSent();
  void controlApiQueryOnTheWire();

 private:
  Completion send(Method method, const QString& path, const FormParams& params = {});

  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<LocalStorage> _storage;
  std::unique_ptr<StubHttpServer> _server;
};

// moc cannot read some raw string literals; it needs only the declarations above.
#ifndef Q_MOC_RUN

void HttpRequestTest::init() {
  // Runs before each test, so every test starts with an empty preferences file: no sign-in or
  // language from an earlier test can change the headers. The stored device id is what "union-id"
  // is expected to carry.
  _dir = std::make_unique<QTemporaryDir>();
  _storage = std::make_unique<LocalStorage>(_dir->filePath("preferences.json"));
  QVERIFY(_storage->saveUUID("device-1"));
  _server = std::make_unique<StubHttpServer>();
  QVERIFY(_server->listen());
}

// Sends one request to the stub and runs the event loop until it is answered or fails. The stub
// lives in the same thread, so it can only reply while that loop runs.
Completion HttpRequestTest::send(Method method, const QString& path, const FormParams& params) {
  NetworkHttpRequest http(*_storage, _server->baseUrl());
  Completion completion;
  http.request(method, path, params, std::nullopt, completion.onError(), completion.onAnswer());
  // On failure QTRY_VERIFY executes a plain `return;`, which does not compile in a function that
  // returns a value, hence the lambda. After a time-out the failure is recorded, but send() still
  // goes on and returns a completion with neither body nor error.
  [&] { QTRY_VERIFY(completion.done); }();
  return completion;
}

void HttpRequestTest::headersBeforeSignIn() {
  // Taking the clock before and after gives an inclusive range, so the test also holds when the
  // second changes during the request.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  const Completion completion = send(Method::get, "/getProxyDetailList");
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  QVERIFY(completion.body.has_value());
  QCOMPARE(_server->received.size(), 1);
  const ReceivedRequest& request = _server->received.first();
  QCOMPARE(request.requestLine, QByteArray("GET /getProxyDetailList HTTP/1.1"));
  // Without a sign-in, "session-id", "uid" and "username" are left out altogether, not sent empty.
  const QList<QByteArray> expected = {"platform", "language", "lang", "channel",
                                      "union-id", "version",  "oem",  "timestamp"};
  QCOMPARE(appHeaderNames(request), expected);
  QCOMPARE(request.header("platform"), QByteArray("mac_apm"));
  QCOMPARE(request.header("language"), QByteArray("en"));
  QCOMPARE(request.header("lang"), QByteArray("en"));
  QCOMPARE(request.header("channel"), QByteArray("normal"));
  QCOMPARE(request.header("union-id"), QByteArray("device-1"));
  QCOMPARE(request.header("version"), getPackageBuildNum().toUtf8());
  QCOMPARE(request.header("oem"), QByteArray("roreriro"));
  // The optional can be dereferenced here because the comparison of names above has already shown
  // that "timestamp" is present.
  const qint64 timestamp = request.header("timestamp")->toLongLong();
  QVERIFY(timestamp >= before && timestamp <= after);
}

void HttpRequestTest::headersAfterSignInInChinese() {
  QVERIFY(_storage->saveLoginModel(signedIn("用戶1", "sess-9")));
  // The two language headers differ: for "zh" with "tw", "language" is "zh_hk" while "lang" is the
  // bare "zh".
  QVERIFY(_storage->saveLanguageModel({"繁體中文", "zh", "tw", false}));
  send(Method::post, "/api/check_update", {{"version", "1"}});
  const ReceivedRequest& request = _server->received.first();
  QCOMPARE(appHeaderNames(request), kHeaderOrder);
  QCOMPARE(request.header("session-id"), QByteArray("sess-9"));
  QCOMPARE(request.header("language"), QByteArray("zh_hk"));
  QCOMPARE(request.header("lang"), QByteArray("zh"));
  // The name goes out as raw UTF-8 bytes, without percent-encoding.
  QCOMPARE(request.header("uid"), QString("用戶1").toUtf8());
  QCOMPARE(request.header("username"), QString("用戶1").toUtf8());
}

void HttpRequestTest::postSendsFormBody() {
  send(Method::post, "/api/login", {{"username", "a&b c"}, {"password", "p+q=r%"}});
  const ReceivedRequest& request = _server->received.first();
  QCOMPARE(request.requestLine, QByteArray("POST /api/login HTTP/1.1"));
  QCOMPARE(request.header("content-type"),
           QByteArray("application/x-www-form-urlencoded;charset=utf-8"));
  // A space becomes %20 and a literal plus %2B, so the two cannot be confused, and the & and =
  // inside values do not split the form into extra fields.
  QCOMPARE(request.body, QByteArray("username=a%26b%20c&password=p%2Bq%3Dr%25"));
}

void HttpRequestTest::everyStatusIsAnAnswer_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("contentType");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("expected");  // JSON of the body as handed on
  QTest::newRow("json") << 200 << QByteArray("application/json; charset=utf-8")
                        << QByteArray(R"({"code":1,"data":[1]})") << R"({"code":1,"data":[1]})";
  QTest::newRow("json on 404") << 404 << QByteArray("application/json")
                               << QByteArray(R"({"code":-1,"msg":"no"})")
                               << R"({"code":-1,"msg":"no"})";
  // A body that is not JSON is handed on as a JSON string, so `expected` includes the quotes: oops
  // becomes "oops".
  QTest::newRow("text on 500") << 500 << QByteArray("text/plain") << QByteArray("oops")
                               << R"("oops")";
  // The content type decides, not the look of the body: this text would parse as an object but
  // stays a string.
  QTest::newRow("json-looking text")
      << 200 << QByteArray("text/plain") << QByteArray(R"({"code":1})") << R"("{\"code\":1}")";
  // Labelled as JSON but unparsable: the raw text is handed on as a string instead of raising an
  // error.
  QTest::newRow("broken json") << 200 << QByteArray("application/json") << QByteArray("{")
                               << R"("{")";
  // An empty JSON body arrives as a JSON null. The optional in Completion still holds a value
  // then, which differs from no answer at all.
  QTest::newRow("empty json") << 200 << QByteArray("application/json") << QByteArray() << "null";
}

void HttpRequestTest::everyStatusIsAnAnswer() {
  QFETCH(int, status);
  QFETCH(QByteArray, contentType);
  QFETCH(QByteArray, body);
  QFETCH(QString, expected);
  _server->answer = {status, contentType, body};
  const Completion completion = send(Method::get, "/x");
  QVERIFY(!completion.error.has_value());
  QCOMPARE(completion.body, Json::parse(expected.toStdString()));
}

void HttpRequestTest::silentServerTimesOut() {
  _server->silent = true;
  // 300 ms keeps the request's limit well below the five seconds that QTRY_VERIFY waits by
  // default.
  NetworkHttpRequest http(*_storage, _server->baseUrl(), std::chrono::milliseconds(300));
  Completion completion;
  http.request(Method::get, "/getProxyDetailList", {}, std::nullopt, completion.onError(),
               completion.onAnswer());
  QTRY_VERIFY(completion.done);
  QCOMPARE(completion.error, (NetError{1004, "Connection timed out!"}));
  // The stub did get the request, and just once: the time-out came from waiting for an answer, not
  // from failing to connect, and nothing was sent again.
  QCOMPARE(_server->received.size(), 1);
}

void HttpRequestTest::refusedConnectionIsUnknown() {
  // Listening and then closing yields a port number that was free a moment ago and has no listener
  // now, so the connection is refused.
  QTcpServer closed;
  QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  NetworkHttpRequest http(*_storage, base);
  Completion completion;
  http.request(Method::post, "/api/login", {}, std::nullopt, completion.onError(),
               completion.onAnswer());
  QTRY_VERIFY(completion.done);
  QCOMPARE(completion.error, (NetError{9999, "Unknown exception"}));
}

void HttpRequestTest::requestWithoutHostIsNotSent() {
  NetworkHttpRequest http(*_storage, _server->baseUrl());
  RecordingFeedback feedback;
  RequestRepository repository(http, feedback, *_storage, _server->baseUrl());
  // The host is null but the port is the stub's, so an empty `received` at the end shows that
  // nothing went out, not that it went elsewhere.
  repository.initConfig(QString(), _server->port(), "secret");  // no local address was found
  std::optional<int> code;
  repository.getProxyDetailListRequest([&](int failCode, const QString&) { code = failCode; },
                                       false, {});
  QTRY_VERIFY(code.has_value());
  QCOMPARE(*code, 9999);
  QVERIFY(feedback.errors.isEmpty());  // the proxy list refresh stays quiet
  QVERIFY(_server->received.isEmpty());
}

void HttpRequestTest::controlApiQueryOnTheWire() {
  NetworkHttpRequest http(*_storage);
  RecordingFeedback feedback;
  RequestRepository repository(http, feedback, *_storage);
  // The stub is reached through this host and port, as no base URL is passed above. With a null
  // secret the queries carry no token parameter.
  repository.initConfig("127.0.0.1", _server->port(), QString());  // no secret could be kept
  int answers = 0;
  repository.deleteProxyRequest({}, {3, 5}, [&](const Json&) { ++answers; });
  // Waiting for the first answer before sending the second request fixes the order of received[0]
  // and received[1].
  QTRY_COMPARE(answers, 1);
  repository.manualChangeRequest({}, R"([{"name":"a&b+c;d#e%f"}])",
                                 [&](const Json&) { ++answers; });
  QTRY_COMPARE(answers, 2);
  // The index list is sent as the text "[3, 5]", space included, and then encoded: %5B3%2C%205%5D.
  QCOMPARE(_server->received[0].requestLine,
           QByteArray("GET /deleteProxy?index=%5B3%2C%205%5D HTTP/1.1"));
  QCOMPARE(_server->received[1].requestLine,
           QByteArray("GET /manualChange?config=%5B%7B%22name%22%3A%22a%26b%2Bc%3Bd%23e%25f%22"
                      "%7D%5D HTTP/1.1"));
  // One show and one hide for each of the two requests; a missing hide would leave the overlay up.
  QCOMPARE(feedback.loadingShown, 2);
  QCOMPARE(feedback.loadingHidden, 2);
}

#endif  // Q_MOC_RUN

QTEST_GUILESS_MAIN(HttpRequestTest)
#include "tst_http_request.moc"
