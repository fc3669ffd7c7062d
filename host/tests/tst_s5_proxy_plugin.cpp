// The method channel "s5_proxy_plugin" as the App sees it: replies, and what reaches the core.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "method_channel.h"
#include "s5_proxy_plugin.h"

using qor::MethodCallError;
using qor::MethodChannel;
using qor::host::S5ProxyPlugin;

namespace {

// Owns copies of both texts, because the core receives them as pointer and length and the tests
// compare them after the call has returned.
struct StartCall {
  std::string user;
  std::string password;
  std::int64_t port;
};

// What the fake core received; the plugin's tasks run only when the test releases them.
std::vector<StartCall> startCalls;
int closeCalls = 0;
std::vector<std::function<void()>> queuedTasks;

// The core's entry points are plain functions that can capture nothing, so what they receive goes
// into the globals above. The lengths delimit the texts; no terminator is relied on.
void recordStart(const char* user, std::size_t user_len, const char* password,
                 std::size_t password_len, std::int64_t port) {
  startCalls.push_back({std::string(user, user_len), std::string(password, password_len), port});
}
void recordClose() { ++closeCalls; }

// A core whose Close takes as long as the test wants, on threads of their own as in the program.
std::atomic<bool> closeMayReturn = false;
// True only while slowClose is running. It is set on one task's thread and read on another's,
// hence atomic.
std::atomic<bool> closing = false;
std::atomic<int> startsWhileClosing = 0;
std::atomic<int> threadedStarts = 0;
// Holds its thread until the test sets closeMayReturn, looking again every 5 ms.
void slowClose() {
  closing = true;
  while (!closeMayReturn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  closing = false;
}
// The overlap is counted before the start itself: a test that has seen threadedStarts reach 1 can
// then read startsWhileClosing and know it is final.
void countStart(const char*, std::size_t, const char*, std::size_t, std::int64_t) {
  if (closing) ++startsWhileClosing;
  ++threadedStarts;
}

// Takes the queue away before running it, so a task that queues another does not disturb the loop;
// the new one waits for the next call. The clear is needed because a moved-from vector has no
// guaranteed content.
void runQueuedTasks() {
  auto tasks = std::move(queuedTasks);
  queuedTasks.clear();
  for (auto& task : tasks) task();
}

// Counting the replies lets a test tell no reply and a double reply from exactly one.
struct Answer {
  int replies = 0;
  QVariant value;
};

// Sees only a reply given before invokeMethod returns. The callback writes to a local of this
// function, so a method that answers later, such as "close", must be invoked with a callback on
// longer-lived state.
Answer call(const QString& method, const QVariant& arguments) {
  Answer answer;
  const bool delivered = MethodChannel(QStringLiteral("s5_proxy_plugin"))
                             .invokeMethod(method, arguments, [&answer](const QVariant& result) {
                               ++answer.replies;
                               answer.value = result;
                             });
  if (!delivered) qFatal("no handler on s5_proxy_plugin");
  return answer;
}

// The port travels as text, as the plugin requires; a number is refused.
QVariantMap startArguments(const QString& user, const QString& password, const QString& port) {
  return {{"username", user}, {"password", password}, {"port", port}};
}

}  // namespace

class TestS5ProxyPlugin : public QObject {
  Q_OBJECT

 private slots:
  // Registers afresh before each test, which also puts the manual queue back after a test that
  // used real threads. The atomics are not reset here: a further test using countStart would have
  // to zero them itself.
  void init() {
    startCalls.clear();
    closeCalls = 0;
    queuedTasks.clear();
    S5ProxyPlugin::registerWith({&recordStart, &recordClose},
                                [](std::function<void()> task) { queuedTasks.push_back(task); });
  }

  void startRepliesAtOnceThenStartsTheCore_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QByteArray>("expectedUser");
    QTest::addColumn<qint64>("expectedPort");
    QTest::newRow("plain") << "user1"
                           << "secret"
                           << "9123" << QByteArray("user1") << qint64(9123);
    QTest::newRow("port zero") << "user1"
                               << "secret"
                               << "0" << QByteArray("user1") << qint64(0);
    QTest::newRow("plus sign") << "user1"
                               << "secret"
                               << "+9123" << QByteArray("user1") << qint64(9123);
    // A port is checked for its form, not its range: -1 reaches the core unchanged.
    QTest::newRow("minus sign") << "user1"
                                << "secret"
                                << "-1" << QByteArray("user1") << qint64(-1);
    // Four characters of three UTF-8 bytes each: the length handed to the core must be 12, not 4.
    QTest::newRow("non-ASCII user")
        << QString::fromUtf8("ユーザー") << "secret"
        << "9123" << QString::fromUtf8("ユーザー").toUtf8() << qint64(9123);
    // Empty user and password are accepted; only a missing or non-text one is refused.
    QTest::newRow("empty texts") << ""
                                 << ""
                                 << "9000" << QByteArray() << qint64(9000);
  }
  void startRepliesAtOnceThenStartsTheCore() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, portText);
    QFETCH(QByteArray, expectedUser);
    QFETCH(qint64, expectedPort);

    const Answer answer = call("start", startArguments(user, password, portText));
    QCOMPARE(answer.replies, 1);
    QCOMPARE(answer.value, QVariant(QString()));
    QVERIFY(startCalls.empty());  // queued, not run on the caller's thread

    runQueuedTasks();
    QCOMPARE(startCalls.size(), std::size_t(1));
    QCOMPARE(QByteArray::fromStdString(startCalls[0].user), expectedUser);
    QCOMPARE(startCalls[0].user.size(), std::size_t(expectedUser.size()));
    QCOMPARE(QString::fromStdString(startCalls[0].password), password);
    QCOMPARE(startCalls[0].port, expectedPort);
  }

  void malformedStartIsRefusedWithoutStartingTheCore_data() {
    QTest::addColumn<QVariant>("arguments");
    QTest::newRow("no arguments") << QVariant();
    QTest::newRow("a list") << QVariant(QVariantList{"user1", "secret", "9123"});
    QTest::newRow("a text") << QVariant(QString("user1"));
    QTest::newRow("no username") << QVariant(QVariantMap{{"password", "secret"}, {"port", "9123"}});
    QTest::newRow("no password") << QVariant(QVariantMap{{"username", "u"}, {"port", "9123"}});
    QTest::newRow("no port") << QVariant(QVariantMap{{"username", "u"}, {"password", "p"}});
    QTest::newRow("port as a number")
        << QVariant(QVariantMap{{"username", "u"}, {"password", "p"}, {"port", 9123}});
    QTest::newRow("user as a number")
        << QVariant(QVariantMap{{"username", 7}, {"password", "p"}, {"port", "9123"}});
    // The form is one optional sign and then decimal digits, with no spaces around it. The last
    // text has 20 digits and exceeds the 64-bit maximum of 9223372036854775807.
    for (const char* port :
         {"", "91a", " 9123", "9123 ", "+", "-", "+-1", "0x10", "12.5", "99999999999999999999"}) {
      QTest::newRow(qPrintable(QStringLiteral("port text '%1'").arg(port)))
          << QVariant(startArguments("u", "p", port));
    }
  }
  void malformedStartIsRefusedWithoutStartingTheCore() {
    QFETCH(QVariant, arguments);
    const Answer answer = call("start", arguments);
    QCOMPARE(answer.replies, 1);
    QVERIFY(answer.value.canConvert<MethodCallError>());
    QCOMPARE(answer.value.value<MethodCallError>().code, QStringLiteral("bad_arguments"));
    // The refusal comes before anything is queued, so there is no task left that could start the
    // core later.
    QVERIFY(queuedTasks.empty());
    QVERIFY(startCalls.empty());
  }

  // The answer comes only once Close has returned, so a caller can wait for the ports to close.
  void closeIsQueuedAndAnsweredOnceTheCoreHasClosed() {
    int replies = 0;
    for (const QVariant& arguments : {QVariant(), QVariant(QString("ignored"))}) {
      QVERIFY(MethodChannel(QStringLiteral("s5_proxy_plugin"))
                  .invokeMethod("close", arguments, [&replies](const QVariant& result) {
                    // A mismatch here leaves only the callback, so the reply also goes uncounted.
                    QCOMPARE(result, QVariant(QString()));
                    ++replies;
                  }));
    }
    QCOMPARE(closeCalls, 0);
    // Gives a reply posted too early the chance to arrive, so that the zero below means something.
    QCoreApplication::processEvents();
    QCOMPARE(replies, 0);
    runQueuedTasks();
    QCOMPARE(closeCalls, 2);
    QTRY_COMPARE(replies, 2);
    QVERIFY(startCalls.empty());
  }

  // Sign-out then sign-in: the new account's Start waits until the Close sent before it has
  // returned, so that Close cannot stop the new run.
  void startWaitsForACloseSentBeforeIt() {
    S5ProxyPlugin::registerWith({&countStart, &slowClose}, qor::host::threadPerTask());
    closeMayReturn = false;
    int closeReplies = 0;
    QVERIFY(MethodChannel(QStringLiteral("s5_proxy_plugin"))
                .invokeMethod("close", QVariant(), [&](const QVariant&) { ++closeReplies; }));
    // Start is sent only once Close is known to be running.
    QTRY_VERIFY(closing);
    QCOMPARE(call("start", startArguments("u", "p", "9123")).replies, 1);
    // An absence cannot be polled for; this gives a Start that failed to wait time to show itself.
    QTest::qWait(200);
    QCOMPARE(threadedStarts.load(), 0);
    closeMayReturn = true;
    QTRY_COMPARE(threadedStarts.load(), 1);
    QCOMPARE(startsWhileClosing.load(), 0);
    QTRY_COMPARE(closeReplies, 1);
  }

  void otherMethodsGetTheEmptyText_data() {
    QTest::addColumn<QString>("method");
    QTest::newRow("unknown") << "restart";
    QTest::newRow("case differs") << "Start";
    QTest::newRow("empty name") << "";
  }
  // The arguments are valid for "start", so the name alone decides. The reply equals that of a
  // successful start; the empty queue tells them apart.
  void otherMethodsGetTheEmptyText() {
    QFETCH(QString, method);
    const Answer answer = call(method, startArguments("u", "p", "9123"));
    QCOMPARE(answer.replies, 1);
    QCOMPARE(answer.value, QVariant(QString()));
    QVERIFY(queuedTasks.empty());
  }
};

// Needs no window, but the tests do need the event loop of a core application.
QTEST_GUILESS_MAIN(TestS5ProxyPlugin)
#include "tst_s5_proxy_plugin.moc"
